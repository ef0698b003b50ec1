// libFuzzer target for the settings reader, from the file's bytes on. Bytes with a UTF-16
// mark are decoded as the Windows storage decodes them, and must write back to the same
// bytes; any other bytes are the text itself. Any text must give a status and a record
// without a crash, the same whether it comes whole or in small pieces, and whatever was
// read must write out and read back the same: the lines after the BMP line too, and the
// choices that a save writes into them. A text beyond the reader's limits is not read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MemoryStorage.h"
#include "settings/Choices.h"
#include "settings/Settings.h"
#include "settings/TextEncoding.h"

namespace {

bool Same(const settings::Settings& a, const settings::Settings& b) {
    return a.ModeCode == b.ModeCode && a.Directory == b.Directory && a.PictureList == b.PictureList &&
           a.SongList == b.SongList && a.DurationText == b.DurationText && a.JpgFlag == b.JpgFlag &&
           a.GifFlag == b.GifFlag && a.BmpFlag == b.BmpFlag && a.JpgLine == b.JpgLine && a.GifLine == b.GifLine &&
           a.BmpLine == b.BmpLine && a.LaterLines == b.LaterLines;
}

// Pieces of a few bytes, so that line ends and characters fall on every boundary; larger
// for a large input, which would otherwise take the fuzzer's time in calls.
std::size_t PieceSize(std::size_t size) { return (1 + size % 7) * (size > (1 << 20) ? 4096 : 1); }

// The text of UTF-16 bytes after their mark, decoded piece by piece; false when they are
// no UTF-16.
bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& text) {
    settings::Utf16Decoder decoder(bigEndian);
    const std::size_t piece = PieceSize(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!decoder.Decode(bytes.substr(at, piece), false, text)) return false;
    return decoder.Decode({}, true, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemoryStorage storage;
    const settings::ByteOrderMark mark = settings::MarkOf(bytes);
    const bool utf16 = mark == settings::ByteOrderMark::Utf16Le || mark == settings::ByteOrderMark::Utf16Be;
    const bool bigEndian = mark == settings::ByteOrderMark::Utf16Be;
    if (utf16) {
        if (!DecodeUtf16(bytes.substr(2), bigEndian, storage.text)) return 0;
        // Valid UTF-16 writes back as the bytes it came from.
        std::string again;
        if (!settings::EncodeUtf16(storage.text, bigEndian, again) || again != bytes) std::abort();
    } else {
        storage.text.assign(bytes);
    }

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
    // gives, and an invalid flag's line is written back as it stood. A text with a UTF-16
    // mark goes through UTF-16 on its way back.
    if (!settings::WriteSettings(storage, settings::FileName, first.Record)) std::abort();
    if (utf16) {
        std::string written;
        if (!settings::EncodeUtf16(storage.text, bigEndian, written)) std::abort();
        storage.text.clear();
        if (!DecodeUtf16(std::string_view(written).substr(2), bigEndian, storage.text)) std::abort();
    }
    // A save completes a text cut short and ends every line with CR LF, which may take it
    // a little beyond the limits.
    const settings::ReadResult second =
        settings::ReadSettings(storage, settings::FileName, {2 * settings::MaxSettingsBytes, settings::MaxSettingsLines + 16});
    // A flag left invalid by a text cut short, with no line to keep, is written as off.
    settings::Settings expected = first.Record;
    const std::pair<settings::Flag*, const std::optional<std::string>*> flags[] = {
        {&expected.JpgFlag, &expected.JpgLine}, {&expected.GifFlag, &expected.GifLine},
        {&expected.BmpFlag, &expected.BmpLine}};
    for (const auto& [flag, line] : flags)
        if (*flag == settings::Flag::Invalid && !*line) *flag = settings::Flag::Off;
    if (second.Status != settings::SettingsStatus::Complete || !Same(second.Record, expected)) std::abort();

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
