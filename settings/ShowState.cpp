// The state file's text: a header, one "Name=Value" line per field in a fixed order, then
// the shuffled round as a table of folders and one "folder<TAB>name" line per picture, so
// that a round of 100 000 pictures in a few thousand folders stays a few megabytes.
#include "settings/ShowState.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

#include "settings/TextLines.h"

namespace settings {

namespace {

constexpr std::string_view kHeader = "Lumora show state 1";

// A count or index that fits the round: decimal digits only, no more than limit.
bool ParseNumber(std::string_view s, std::size_t limit, std::size_t& value) {
    std::uint64_t n = 0;
    if (!ParseDecimal(s, limit, n)) return false;
    value = static_cast<std::size_t>(n);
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
    TextLines lines(text);
    std::string_view line, value;
    if (!lines.Next(line) || line != kHeader) return std::nullopt;
    ShowState state;
    std::size_t n = 0;
    if (!NextField(lines, "Mode", value)) return std::nullopt;
    state.ModeCode = value;
    if (!NextField(lines, "Last", value)) return std::nullopt;
    state.Last = value;
    if (!NextField(lines, "Entry", value)) return std::nullopt;
    if (value == "-1") {
        state.Entry = -1;
    } else {
        if (!ParseNumber(value, std::numeric_limits<std::int32_t>::max(), n)) return std::nullopt;
        state.Entry = static_cast<std::int64_t>(n);
    }
    if (!NextField(lines, "EntryText", value)) return std::nullopt;
    state.EntryText = value;
    if (!NextField(lines, "NextEntry", value) || (value != "True" && value != "False")) return std::nullopt;
    state.NextEntry = value == "True";

    // The lists grow as their lines come: a count only says where they end. No round has
    // more folders than pictures.
    if (!NextField(lines, "Folders", value) || !ParseNumber(value, limits.Pictures, n)) return std::nullopt;
    std::vector<std::string_view> folders;
    for (std::size_t i = 0; i < n; ++i) {
        if (!lines.Next(line)) return std::nullopt;
        folders.push_back(line);
    }
    if (!NextField(lines, "Pictures", value) || !ParseNumber(value, limits.Pictures, n)) return std::nullopt;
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
    if (!NextField(lines, "Shown", value) || !ParseNumber(value, state.Round.size(), state.Shown)) return std::nullopt;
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
