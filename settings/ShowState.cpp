// The state file's text: a header, one "Name=Value" line per field in a fixed order, then
// the shuffled round as a table of folders and one "folder<TAB>name" line per picture, so
// that a round of 100 000 pictures in a few thousand folders stays a few megabytes.
#include "settings/ShowState.h"

#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

namespace settings {

namespace {

constexpr std::string_view kHeader = "Lumora show state 1";

// Hands out the lines of the text; only CR LF ends a line, and the text must end with one.
// A lone CR or LF inside a line is nothing the writer writes: the line is refused.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        const std::size_t end = text_.find("\r\n", pos_);
        if (end == std::string_view::npos) return false;
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 2;
        return line.find_first_of("\r\n") == std::string_view::npos;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A count or index: decimal digits only, no more than limit.
bool ParseNumber(std::string_view s, std::size_t limit, std::size_t& value) {
    if (s.empty() || s.size() > 19) return false;
    std::size_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (n > limit) return false;
    value = n;
    return true;
}

// The line "name=value"; false when the next line is not that field.
bool Field(Lines& lines, std::string_view name, std::string_view& value) {
    std::string_view line;
    if (!lines.Next(line) || line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != '=')
        return false;
    value = line.substr(name.size() + 1);
    return true;
}

bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::optional<ShowState> LoadShowState(SettingsStorage& storage, const std::string& path) {
    // A state memory cannot hold is as good as a damaged one: the show starts afresh.
    try {
        std::string reason;
        const std::unique_ptr<TextStream> stream = storage.OpenText(path, reason);
        if (!stream) return std::nullopt;
        std::string text, piece;
        for (;;) {
            if (!stream->Read(piece, reason)) return std::nullopt;
            if (piece.empty()) break;
            if (text.size() + piece.size() > MaxStateBytes) return std::nullopt;
            text += piece;
        }
        return ReadShowState(text);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::string StatePathBeside(const std::string& settingsPath) {
    if (settingsPath.empty()) return std::string();
    const std::size_t slash = settingsPath.rfind('\\');
    return (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) + StateFileName;
}

bool ShowState::operator==(const ShowState& o) const {
    return ModeCode == o.ModeCode && Last == o.Last && Entry == o.Entry && EntryText == o.EntryText &&
           NextEntry == o.NextEntry && Round == o.Round && Shown == o.Shown;
}

namespace {

std::optional<ShowState> ParseShowState(std::string_view text, const StateLimits& limits) {
    Lines lines(text);
    std::string_view line, value;
    if (!lines.Next(line) || line != kHeader) return std::nullopt;
    ShowState state;
    std::size_t n = 0;
    if (!Field(lines, "Mode", value)) return std::nullopt;
    state.ModeCode = value;
    if (!Field(lines, "Last", value)) return std::nullopt;
    state.Last = value;
    if (!Field(lines, "Entry", value)) return std::nullopt;
    if (value == "-1") {
        state.Entry = -1;
    } else {
        if (!ParseNumber(value, std::numeric_limits<std::int32_t>::max(), n)) return std::nullopt;
        state.Entry = static_cast<std::int64_t>(n);
    }
    if (!Field(lines, "EntryText", value)) return std::nullopt;
    state.EntryText = value;
    if (!Field(lines, "NextEntry", value) || (value != "True" && value != "False")) return std::nullopt;
    state.NextEntry = value == "True";

    // The lists grow as their lines come: a count only says where they end. No round has
    // more folders than pictures.
    if (!Field(lines, "Folders", value) || !ParseNumber(value, limits.Pictures, n)) return std::nullopt;
    std::vector<std::string_view> folders;
    for (std::size_t i = 0; i < n; ++i) {
        if (!lines.Next(line)) return std::nullopt;
        folders.push_back(line);
    }
    if (!Field(lines, "Pictures", value) || !ParseNumber(value, limits.Pictures, n)) return std::nullopt;
    std::size_t roundBytes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!lines.Next(line)) return std::nullopt;
        const std::size_t tab = line.find('\t');
        std::size_t folder = 0;
        if (tab == std::string_view::npos || folders.empty() ||
            !ParseNumber(line.substr(0, tab), folders.size() - 1, folder))
            return std::nullopt;
        const std::string_view name = line.substr(tab + 1);
        const std::size_t size = folders[folder].size() + name.size();
        if (size > limits.RoundBytes - roundBytes) return std::nullopt;
        roundBytes += size;
        std::string picture;
        picture.reserve(size);
        picture.append(folders[folder]).append(name);
        state.Round.push_back(std::move(picture));
    }
    if (!Field(lines, "Shown", value) || !ParseNumber(value, state.Round.size(), state.Shown)) return std::nullopt;
    if (!lines.AtEnd()) return std::nullopt;
    return state;
}

}  // namespace

std::optional<ShowState> ReadShowState(std::string_view text, const StateLimits& limits) {
    try {
        return ParseShowState(text, limits);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::string WriteShowState(const ShowState& state) {
    // Each picture is split after its last backslash: the folder part goes to the table.
    std::vector<std::string_view> folders;
    std::unordered_map<std::string, std::uint32_t> folderIndex;
    std::vector<std::pair<std::size_t, std::string_view>> pictures;
    std::size_t shown = 0;
    pictures.reserve(state.Round.size());
    for (std::size_t i = 0; i < state.Round.size(); ++i) {
        const std::string_view picture = state.Round[i];
        if (HasLineEnd(picture)) continue;  // cannot be kept; the round goes on without it
        if (i < state.Shown) ++shown;
        const std::size_t slash = picture.rfind('\\');
        const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
        const auto [it, added] =
            folderIndex.emplace(std::string(picture.substr(0, cut)), static_cast<std::uint32_t>(folders.size()));
        if (added) folders.push_back(picture.substr(0, cut));
        pictures.emplace_back(it->second, picture.substr(cut));
    }

    std::string text;
    std::size_t size = 256 + state.Last.size() + state.EntryText.size();
    for (std::string_view f : folders) size += f.size() + 2;
    for (const auto& p : pictures) size += p.second.size() + 10;
    text.reserve(size);
    auto line = [&](std::string_view a, std::string_view b = {}) {
        text.append(a);
        text.append(b);
        text.append("\r\n");
    };
    auto clean = [](const std::string& s) { return HasLineEnd(s) ? std::string() : s; };
    line(kHeader);
    line("Mode=", clean(state.ModeCode));
    line("Last=", clean(state.Last));
    line("Entry=", std::to_string(state.Entry < 0 ? -1 : state.Entry));
    line("EntryText=", clean(state.EntryText));
    line("NextEntry=", state.NextEntry ? "True" : "False");
    line("Folders=", std::to_string(folders.size()));
    for (std::string_view f : folders) line(f);
    line("Pictures=", std::to_string(pictures.size()));
    for (const auto& [folder, name] : pictures) {
        text.append(std::to_string(folder));
        text.push_back('\t');
        line(name);
    }
    line("Shown=", std::to_string(shown));
    return text;
}

}  // namespace settings
