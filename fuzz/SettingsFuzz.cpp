// libFuzzer target for the settings reader. Any bytes must give a status and a record
// without a crash, the same whether the text comes whole or in small pieces, and
// whatever was read must write out and read back the same: the lines after the BMP line
// too, and the choices that a save writes into them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "settings/Choices.h"
#include "settings/Settings.h"

namespace {

struct MemoryStorage : settings::SettingsStorage {
    std::string text;
    std::size_t pieceSize = std::string::npos;

    struct Stream : settings::TextStream {
        std::string text;
        std::size_t pieceSize, pos = 0;
        Stream(std::string t, std::size_t n) : text(std::move(t)), pieceSize(n) {}
        bool Read(std::string& piece, std::string&) override {
            const std::size_t n = std::min(pieceSize, text.size() - pos);
            piece.assign(text, pos, n);
            pos += n;
            return true;
        }
    };
    std::unique_ptr<settings::TextStream> OpenText(const std::string&, std::string&) override {
        return std::make_unique<Stream>(text, pieceSize);
    }
    settings::WriteResult WriteText(const std::string&, const std::string& in) override {
        text = in;
        return {};
    }
};

bool Same(const settings::Settings& a, const settings::Settings& b) {
    return a.ModeCode == b.ModeCode && a.Directory == b.Directory && a.PictureList == b.PictureList &&
           a.SongList == b.SongList && a.DurationText == b.DurationText && a.JpgFlag == b.JpgFlag &&
           a.GifFlag == b.GifFlag && a.BmpFlag == b.BmpFlag && a.LaterLines == b.LaterLines;
}

settings::Flag Written(settings::Flag f) {
    return f == settings::Flag::On ? settings::Flag::On : settings::Flag::Off;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryStorage storage;
    storage.text.assign(reinterpret_cast<const char*>(data), size);
    const settings::ReadResult first = settings::ReadSettings(storage, settings::FileName);
    const bool complete = first.Status == settings::SettingsStatus::Complete;
    if (first.Status == settings::SettingsStatus::NoFile) std::abort();
    if (complete != (first.StoppedAt == settings::SettingsField::None)) std::abort();

    // In pieces of a few bytes, so that line ends fall on every boundary.
    storage.pieceSize = 1 + size % 7;
    const settings::ReadResult pieces = settings::ReadSettings(storage, "Lumora.ini");
    if (pieces.Status != first.Status || pieces.StoppedAt != first.StoppedAt || !Same(pieces.Record, first.Record))
        std::abort();
    storage.pieceSize = std::string::npos;

    // Values read never hold a line end, so the writer takes every record the reader
    // gives; an invalid flag is written as off.
    settings::Settings expected = first.Record;
    expected.JpgFlag = Written(expected.JpgFlag);
    expected.GifFlag = Written(expected.GifFlag);
    expected.BmpFlag = Written(expected.BmpFlag);
    if (!settings::WriteSettings(storage, settings::FileName, first.Record)) std::abort();
    const settings::ReadResult second = settings::ReadSettings(storage, settings::FileName);
    if (second.Status != settings::SettingsStatus::Complete || !Same(second.Record, expected)) std::abort();

    // The choices written back into the later lines read back as they were, and every
    // line that names no choice stays.
    const settings::Choices choices = settings::ReadChoices(first.Record.LaterLines);
    const std::vector<std::string> rewritten = settings::WriteChoices(choices, first.Record.LaterLines);
    if (settings::ReadChoices(rewritten) != choices) std::abort();
    if (settings::WriteChoices(choices, rewritten) != rewritten) std::abort();
    return 0;
}
