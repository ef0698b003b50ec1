// libFuzzer target for the settings reader. Any text must give a status and a record
// without a crash, the same whether it comes whole or in small pieces, and whatever was
// read must write out and read back the same: the lines after the BMP line too, and the
// choices that a save writes into them. A text beyond the reader's limits is not read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "MemoryStorage.h"
#include "settings/Choices.h"
#include "settings/Settings.h"

namespace {

bool Same(const settings::Settings& a, const settings::Settings& b) {
    return a.ModeCode == b.ModeCode && a.Directory == b.Directory && a.PictureList == b.PictureList &&
           a.SongList == b.SongList && a.DurationText == b.DurationText && a.JpgFlag == b.JpgFlag &&
           a.GifFlag == b.GifFlag && a.BmpFlag == b.BmpFlag && a.JpgLine == b.JpgLine && a.GifLine == b.GifLine &&
           a.BmpLine == b.BmpLine && a.LaterLines == b.LaterLines;
}

// Pieces of a few bytes, so that line ends fall on every boundary; larger for a large
// input, which would otherwise take the fuzzer's time in calls.
std::size_t PieceSize(std::size_t size) { return (1 + size % 7) * (size > (1 << 20) ? 4096 : 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryStorage storage;
    storage.text.assign(reinterpret_cast<const char*>(data), size);

    const settings::ReadResult first = settings::ReadSettings(storage, settings::FileName);
    if (first.Status == settings::SettingsStatus::NoFile) {
        // Only a text beyond the limits is not read, and it says why.
        if (first.Unreadable.empty() || !first.Record.SongList.empty()) std::abort();
        if (storage.text.size() > settings::MaxSettingsBytes) return 0;
        std::size_t lines = 0;
        for (char c : storage.text) lines += c == '\n' || c == '\r';
        if (lines < settings::MaxSettingsLines) std::abort();
        return 0;
    }
    if (storage.text.size() > settings::MaxSettingsBytes) std::abort();
    const bool complete = first.Status == settings::SettingsStatus::Complete;
    if (complete != (first.StoppedAt == settings::SettingsField::None)) std::abort();
    {
        storage.pieceSize = PieceSize(storage.text.size());
        const settings::ReadResult pieces = settings::ReadSettings(storage, "Lumora.ini");
        if (pieces.Status != first.Status || pieces.StoppedAt != first.StoppedAt || !Same(pieces.Record, first.Record))
            std::abort();
        storage.pieceSize = std::string::npos;
    }

    // Values read never hold a line end, so the writer takes every record the reader
    // gives, and an invalid flag's line is written back as it stood.
    if (!settings::WriteSettings(storage, settings::FileName, first.Record)) std::abort();
    // A save completes a text cut short and ends every line with CR LF, which may take it
    // a little beyond the limits.
    const settings::ReadResult second =
        settings::ReadSettings(storage, settings::FileName, {2 * settings::MaxSettingsBytes, settings::MaxSettingsLines + 16});
    if (second.Status != settings::SettingsStatus::Complete || !Same(second.Record, first.Record)) std::abort();

    // The choices written back into the later lines read back as they were, every line that
    // names no choice stays, and lines whose choices did not change stay as they stood.
    const std::vector<std::string>& later = first.Record.LaterLines;
    const settings::Choices choices = settings::ReadChoices(later);
    if (settings::WriteChoices(choices, later) != later) std::abort();
    settings::Choices flipped = choices;
    flipped.Shuffle = !flipped.Shuffle;
    flipped.Png = !flipped.Png;
    const std::vector<std::string> rewritten = settings::WriteChoices(flipped, later);
    if (settings::ReadChoices(rewritten) != flipped) std::abort();
    if (settings::ReadChoices(settings::WriteChoices(choices, rewritten)) != choices) std::abort();
    return 0;
}
