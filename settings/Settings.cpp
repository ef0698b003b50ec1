// The one reader and the one writer of "Lumora.ini": a fixed sequence of lines, one
// value each, whose shape depends on the mode line. The reader never rejects a value;
// it reports only a file that cannot be read and one that ends before a needed line.
#include "settings/Settings.h"

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace settings {

std::optional<PictureMode> ModeOf(const std::string& code) {
    for (PictureMode m : {PictureMode::SingleDirectory, PictureMode::MultiDirectory,
                          PictureMode::CustomList, PictureMode::CompleteDrive})
        if (code == ModeCodeOf(m)) return m;
    return std::nullopt;
}

std::string ModeCodeOf(PictureMode mode) {
    std::string code = "0000";
    code[static_cast<size_t>(mode)] = '1';
    return code;
}

namespace {

// "128 MB" for a whole number of megabytes, otherwise the bytes.
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMB = std::size_t{1} << 20;
    return bytes % kMB == 0 ? std::to_string(bytes / kMB) + " MB" : std::to_string(bytes) + " bytes";
}

// Hands out the lines of a file's text as its pieces come in. CR LF, a lone CR and a lone
// LF each end a line; the last line may have no line end at all. Only the line being read
// is held, so a file costs what its values take; a text beyond the limits fails.
class LineReader {
public:
    LineReader(TextStream& in, const SettingsLimits& limits) : in_(in), limits_(limits) {}

    // The next line with its blanks trimmed; false when no characters are left or
    // reading failed (Failed() then says so).
    bool Next(std::string& value) {
        if (!NextLine(value)) return false;
        if (++lines_ > limits_.Lines)
            return Fail("It holds more than " + std::to_string(limits_.Lines) + " lines, more than Lumora reads.");
        return true;
    }

    bool Failed() const { return failed_; }
    const std::string& Reason() const { return reason_; }

private:
    bool NextLine(std::string& value) {
        if (failed_) return false;
        for (;;) {
            std::size_t end = buffer_.find_first_of("\r\n", scanned_);
            // A CR at the end of what has come may be the first half of CR LF.
            if (end != std::string::npos && !(buffer_[end] == '\r' && end + 1 == buffer_.size() && !atEnd_)) {
                value.assign(Trim(std::string_view(buffer_).substr(pos_, end - pos_)));
                const bool crlf = buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n';
                pos_ = scanned_ = end + (crlf ? 2 : 1);
                return true;
            }
            if (atEnd_) {
                if (pos_ >= buffer_.size()) return false;
                value.assign(Trim(std::string_view(buffer_).substr(pos_)));
                pos_ = scanned_ = buffer_.size();
                return true;
            }
            scanned_ = end != std::string::npos ? end : buffer_.size();
            if (!Fill()) return false;
        }
    }

    // Drops the lines already handed out and appends the next piece.
    bool Fill() {
        buffer_.erase(0, pos_);
        scanned_ -= pos_;
        pos_ = 0;
        if (!in_.Read(piece_, reason_)) return Fail(std::move(reason_));
        if (piece_.size() > limits_.Bytes - received_)
            return Fail("It holds more than " + SizeText(limits_.Bytes) + " of text, more than Lumora reads.");
        received_ += piece_.size();
        if (piece_.empty()) atEnd_ = true;
        buffer_.append(piece_);
        return true;
    }

    bool Fail(std::string reason) {
        failed_ = atEnd_ = true;
        reason_ = std::move(reason);
        return false;
    }

    static std::string_view Trim(std::string_view s) {
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos) return {};
        const std::size_t last = s.find_last_not_of(" \t");
        return s.substr(first, last - first + 1);
    }

    TextStream& in_;
    const SettingsLimits& limits_;
    std::size_t received_ = 0;  // the text come in so far
    std::size_t lines_ = 0;     // the lines handed out so far
    std::string buffer_;      // the text come in and not yet handed out, from pos_ on
    std::string piece_;
    std::size_t pos_ = 0;      // where the next line starts
    std::size_t scanned_ = 0;  // up to here the line has no line end
    bool atEnd_ = false;
    bool failed_ = false;
    std::string reason_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole number at the start of a count line: an optional sign and digits, anything
// after them ignored, no digits meaning 0. Zero or less means no entries. A huge count
// saturates instead of overflowing, and reading simply runs out of lines.
std::size_t ParseCount(std::string_view v) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    std::size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    std::size_t n = 0;
    for (; i < v.size() && IsDigit(v[i]); ++i) {
        const std::size_t digit = static_cast<std::size_t>(v[i] - '0');
        n = n > (kMax - digit) / 10 ? kMax : n * 10 + digit;
    }
    return negative ? 0 : n;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerB[i]) return false;
    }
    return true;
}

// "True" / "False" in any letter case, or a value that is wholly a decimal number
// (optional sign, digits, optional fraction): zero is off, anything else on.
Flag ParseFlag(std::string_view v) {
    if (EqualsIgnoreCase(v, "true")) return Flag::On;
    if (EqualsIgnoreCase(v, "false")) return Flag::Off;
    std::size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    bool nonZero = false;
    const std::size_t intStart = i;
    for (; i < v.size() && IsDigit(v[i]); ++i) nonZero |= v[i] != '0';
    if (i == intStart) return Flag::Invalid;
    if (i < v.size() && v[i] == '.') {
        const std::size_t fracStart = ++i;
        for (; i < v.size() && IsDigit(v[i]); ++i) nonZero |= v[i] != '0';
        if (i == fracStart) return Flag::Invalid;
    }
    if (i != v.size()) return Flag::Invalid;
    return nonZero ? Flag::On : Flag::Off;
}

// Reads a count line and the entries it announces into list. False when the file
// ends first; the entries read before that stay in the list.
bool ReadCountedList(LineReader& lines, std::vector<std::string>& list) {
    std::string value;
    if (!lines.Next(value)) return false;
    const std::size_t count = ParseCount(value);
    for (std::size_t i = 0; i < count; ++i) {
        if (!lines.Next(value)) return false;
        list.push_back(std::move(value));
    }
    return true;
}

// Reads the lines of the file into s, in their fixed order. Returns the field whose
// line was missing when the text ends early, otherwise None.
SettingsField ReadLines(LineReader& lines, Settings& s) {
    std::string value;
    if (!lines.Next(value)) return SettingsField::ModeCode;
    const std::optional<PictureMode> mode = ModeOf(value);
    if (mode) s.ModeCode = value;

    if (mode == PictureMode::SingleDirectory) {
        if (!lines.Next(s.Directory)) return SettingsField::Directory;
    } else if (mode == PictureMode::MultiDirectory || mode == PictureMode::CustomList) {
        if (!ReadCountedList(lines, s.PictureList)) return SettingsField::PictureList;
    }
    if (!ReadCountedList(lines, s.SongList)) return SettingsField::SongList;
    if (!lines.Next(s.DurationText)) return SettingsField::DurationText;

    const SettingsField fields[] = {SettingsField::JpgFlag, SettingsField::GifFlag,
                                    SettingsField::BmpFlag};
    Flag* flags[] = {&s.JpgFlag, &s.GifFlag, &s.BmpFlag};
    std::optional<std::string>* texts[] = {&s.JpgLine, &s.GifLine, &s.BmpLine};
    for (int i = 0; i < 3; ++i) {
        if (!lines.Next(value)) return fields[i];
        *flags[i] = ParseFlag(value);
        if (*flags[i] == Flag::Invalid) *texts[i] = value;
    }
    // The fixed sequence ends here; what follows is kept as it stands.
    while (lines.Next(value)) s.LaterLines.push_back(std::move(value));
    return SettingsField::None;
}

}  // namespace

Flag FlagValue(std::string_view value) { return ParseFlag(value); }

ReadResult ReadSettings(SettingsStorage& storage, const std::string& path, const SettingsLimits& limits) {
    ReadResult result;
    const std::unique_ptr<TextStream> text = storage.OpenText(path, result.Unreadable);
    if (!text) return result;  // NoFile, empty record
    result.Unreadable.clear();

    // A file that cannot be read to its end is as good as one that cannot be read at all:
    // what came before the failure is not taken.
    auto unreadable = [&](std::string reason) {
        result = ReadResult{};
        result.Unreadable = reason.empty() ? "It could not be read." : std::move(reason);
        return result;
    };
    try {
        LineReader lines(*text, limits);
        result.StoppedAt = ReadLines(lines, result.Record);
        if (lines.Failed()) return unreadable(lines.Reason());
    } catch (const std::bad_alloc&) {
        return unreadable("There is not enough memory to read it.");
    }
    result.Status = result.StoppedAt == SettingsField::None ? SettingsStatus::Complete
                                                             : SettingsStatus::Truncated;
    return result;
}

std::optional<std::string> SettingsText(const Settings& record) {
    std::string text;
    bool fits = true;
    auto line = [&](std::string_view value) {
        // A line end inside a value would shift every later line of the file.
        if (value.find_first_of("\r\n") != std::string_view::npos) fits = false;
        text.append(value);
        text.append("\r\n");
    };
    auto list = [&](const std::vector<std::string>& entries) {
        line(std::to_string(entries.size()));
        for (const std::string& e : entries) line(e);
    };
    // An invalid flag is written as its line when the record keeps one, otherwise as off.
    auto flag = [&](Flag f, const std::optional<std::string>& kept) {
        if (f == Flag::Invalid && kept)
            line(*kept);
        else
            line(f == Flag::On ? "True" : "False");
    };

    std::size_t size = 64 + record.ModeCode.size() + record.Directory.size() + record.DurationText.size();
    for (const auto* kept : {&record.JpgLine, &record.GifLine, &record.BmpLine})
        if (*kept) size += (*kept)->size();
    for (const std::string& e : record.PictureList) size += e.size() + 2;
    for (const std::string& e : record.SongList) size += e.size() + 2;
    for (const std::string& e : record.LaterLines) size += e.size() + 2;
    text.reserve(size);

    line(record.ModeCode);
    const std::optional<PictureMode> mode = ModeOf(record.ModeCode);
    if (mode == PictureMode::SingleDirectory) {
        line(record.Directory);
    } else if (mode == PictureMode::MultiDirectory || mode == PictureMode::CustomList) {
        list(record.PictureList);
    }
    list(record.SongList);
    line(record.DurationText);
    flag(record.JpgFlag, record.JpgLine);
    flag(record.GifFlag, record.GifLine);
    flag(record.BmpFlag, record.BmpLine);
    for (const std::string& later : record.LaterLines) line(later);

    if (!fits) return std::nullopt;
    return text;
}

WriteResult WriteSettings(SettingsStorage& storage, const std::string& path, const Settings& record) {
    const std::optional<std::string> text = SettingsText(record);
    if (!text) return WriteResult::Failed("A value holds a line break, which the file cannot keep.");
    return storage.WriteText(path, *text);
}

}  // namespace settings
