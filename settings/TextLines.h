// What the readers of the program's own state files share: lines ended by CR LF, fields
// of the form "name=value", and decimal numbers checked against a limit. Such files are written by the program alone,
// so anything the writer would not write is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace settings {

// Hands out the lines of a text; only CR LF ends a line, and the text must end with one.
// A lone CR or LF inside a line is nothing the writers write: the line is refused.
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        const std::size_t end = text_.find("\r\n", pos_);
        if (end == std::string_view::npos) return false;
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 2;
        return line.find_first_of("\r\n") == std::string_view::npos;
    }
    bool AtEnd() const { return pos_ == text_.size(); }
    std::size_t BytesLeft() const { return text_.size() - pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The next line of lines (TextLines, or any reader with its Next) as the field
// "name=value": false when it is not that field.
template <typename Lines>
bool NextField(Lines& lines, std::string_view name, std::string_view& value) {
    std::string_view line;
    if (!lines.Next(line) || line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != '=')
        return false;
    value = line.substr(name.size() + 1);
    return true;
}

// Decimal digits only, no more than limit.
inline bool ParseDecimal(std::string_view s, std::uint64_t limit, std::uint64_t& value) {
    if (s.empty() || s.size() > 20) return false;
    std::uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (n > (UINT64_MAX - digit) / 10) return false;
        n = n * 10 + digit;
    }
    if (n > limit) return false;
    value = n;
    return true;
}

}  // namespace settings
