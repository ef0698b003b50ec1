// The one reader and the one writer of "Lumora.ini": a fixed sequence of lines, one
// value each, whose shape depends on the mode line. The reader never rejects a value;
// it reports only a file that ends before a needed line.
#include "settings/Settings.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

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

// Hands out the lines of a file's text. CR LF, a lone CR and a lone LF each end a line;
// the last line may have no line end at all.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line with its blanks trimmed; false when no characters are left.
    bool Next(std::string& value) {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos) end = text_.size();
        value.assign(Trim(text_.substr(pos_, end - pos_)));
        pos_ = end;
        if (pos_ < text_.size()) {
            const bool crlf = text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n';
            pos_ += crlf ? 2 : 1;
        }
        return true;
    }

    // How many lines are left, counted without reading them.
    std::size_t LinesLeft() const {
        std::size_t n = 0;
        for (std::size_t i = pos_; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '\n' || (c == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n'))) ++n;
        }
        const char last = text_.empty() ? '\n' : text_.back();
        if (pos_ < text_.size() && last != '\n' && last != '\r') ++n;
        return n;
    }

private:
    static std::string_view Trim(std::string_view s) {
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos) return {};
        const std::size_t last = s.find_last_not_of(" \t");
        return s.substr(first, last - first + 1);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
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
    // Room for the entries the file can still hold: a huge count reserves nothing more.
    list.reserve(list.size() + std::min(count, lines.LinesLeft()));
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
    for (int i = 0; i < 3; ++i) {
        if (!lines.Next(value)) return fields[i];
        *flags[i] = ParseFlag(value);
    }
    return SettingsField::None;  // lines after the BMP line are not read
}

}  // namespace

ReadResult ReadSettings(SettingsStorage& storage, const std::string& path) {
    ReadResult result;
    std::string text;
    if (!storage.ReadText(path, text)) return result;  // NoFile, empty record

    LineReader lines(text);
    result.StoppedAt = ReadLines(lines, result.Record);
    result.Status = result.StoppedAt == SettingsField::None ? SettingsStatus::Complete
                                                             : SettingsStatus::Truncated;
    return result;
}

WriteResult WriteSettings(SettingsStorage& storage, const std::string& path, const Settings& record) {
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
    // The writer is meant to get on or off only; anything but on is written as off.
    auto flag = [&](Flag f) { line(f == Flag::On ? "True" : "False"); };

    std::size_t size = 64 + record.ModeCode.size() + record.Directory.size() +
                       record.DurationText.size();
    for (const std::string& e : record.PictureList) size += e.size() + 2;
    for (const std::string& e : record.SongList) size += e.size() + 2;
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
    flag(record.JpgFlag);
    flag(record.GifFlag);
    flag(record.BmpFlag);

    if (!fits) return WriteResult::Failed("A value holds a line break, which the file cannot keep.");
    return storage.WriteText(path, text);
}

}  // namespace settings
