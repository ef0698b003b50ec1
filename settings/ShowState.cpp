// The state file's text: a header, one "Name=Value" line per field in a fixed order, then
// the shuffled round, each picture a "folder<TAB>name" line that names its folder by
// number, so that a round of 100 000 pictures in a few thousand folders stays a few
// megabytes. The file's first kind kept a table of the folders, then the pictures shown
// first, and only then the count of them shown; the second, which is written now, keeps
// both counts with the fields, then the pictures still to come before those shown, each
// folder's "Folder=" line just before its first picture, so that a show finds where it
// stands and its next pictures at once and reads the rest as it goes.
#include "settings/ShowState.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <unordered_map>

#include "settings/TextLines.h"

namespace settings {

namespace {

constexpr std::string_view kFirstKind = "Lumora show state 1";
constexpr std::string_view kHeader = "Lumora show state 2";
constexpr std::string_view kFolderField = "Folder=";

// A count or index that fits the round: decimal digits only, no more than limit.
bool ParseNumber(std::string_view s, std::size_t limit, std::size_t& value) {
    std::uint64_t n = 0;
    if (!ParseDecimal(s, limit, n)) return false;
    value = static_cast<std::size_t>(n);
    return true;
}

bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A state file's lines from a stream, a piece at a time; past maxBytes, or once the
// stream fails, the text ends there, not whole.
class StreamLines {
public:
    StreamLines(std::unique_ptr<TextStream> stream, std::size_t maxBytes)
        : stream_(std::move(stream)), maxBytes_(maxBytes) {}

    // As TextLines::Next; the line is good until the next call.
    bool Next(std::string_view& line) {
        for (;;) {
            const std::size_t end = buffer_.find("\r\n", scanned_);
            if (end != std::string::npos) {
                line = std::string_view(buffer_).substr(pos_, end - pos_);
                pos_ = scanned_ = end + 2;
                return line.find_first_of("\r\n") == std::string_view::npos;
            }
            // A CR at the very end may be a line end cut by the piece.
            scanned_ = std::max(pos_, buffer_.empty() ? 0 : buffer_.size() - 1);
            if (!Fill()) return false;
        }
    }
    // True once the text has ended, whole, just after the lines handed out.
    bool AtEnd() {
        while (pos_ == buffer_.size())
            if (!Fill()) return ended_ && !failed_;
        return false;
    }
    // The text after the lines handed out, to its end; false when it does not end whole.
    bool Rest(std::string& text) {
        while (Fill()) {
        }
        if (failed_) return false;
        text = buffer_.substr(pos_);
        return true;
    }

private:
    // One more piece after what is left; false at the end of the text.
    bool Fill() {
        if (ended_ || failed_) return false;
        if (pos_ > 0 && pos_ * 2 >= buffer_.size()) {
            buffer_.erase(0, pos_);
            scanned_ -= pos_;
            pos_ = 0;
        }
        std::string piece, reason;
        if (!stream_->Read(piece, reason)) {
            failed_ = true;
            return false;
        }
        if (piece.empty()) {
            ended_ = true;
            return false;
        }
        if (piece.size() > maxBytes_ - read_) {
            failed_ = true;
            return false;
        }
        read_ += piece.size();
        buffer_ += piece;
        return true;
    }

    std::unique_ptr<TextStream> stream_;
    std::string buffer_;
    std::size_t pos_ = 0;      // where the next line starts
    std::size_t scanned_ = 0;  // no line end between pos_ and here
    std::size_t read_ = 0;
    std::size_t maxBytes_;
    bool ended_ = false, failed_ = false;
};

// The fields every kind starts with, after its header.
template <typename Lines>
bool ReadFields(Lines& lines, ShowState& state) {
    std::string_view value;
    std::size_t n = 0;
    if (!NextField(lines, "Mode", value)) return false;
    state.ModeCode = value;
    if (!NextField(lines, "Last", value)) return false;
    state.Last = value;
    if (!NextField(lines, "Entry", value)) return false;
    if (value == "-1") {
        state.Entry = -1;
    } else {
        if (!ParseNumber(value, std::numeric_limits<std::int32_t>::max(), n)) return false;
        state.Entry = static_cast<std::int64_t>(n);
    }
    if (!NextField(lines, "EntryText", value)) return false;
    state.EntryText = value;
    if (!NextField(lines, "NextEntry", value) || (value != "True" && value != "False")) return false;
    state.NextEntry = value == "True";
    return true;
}

// A picture of a round as its folder's path and its name, within the round's limits.
bool Join(std::string_view folder, std::string_view name, const StateLimits& limits, std::size_t& roundBytes,
          std::string& path) {
    const std::size_t size = folder.size() + name.size();
    if (size > limits.RoundBytes - roundBytes) return false;
    roundBytes += size;
    path.clear();
    path.reserve(size);
    path.append(folder).append(name);
    return true;
}

// The number of a picture line's folder, below folders, and its name; false when the line
// is no picture line.
bool PictureLine(std::string_view line, std::size_t folders, std::size_t& folder, std::string_view& name) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || folders == 0 || !ParseNumber(line.substr(0, tab), folders - 1, folder))
        return false;
    name = line.substr(tab + 1);
    return true;
}

// The first kind after its header, read whole. The lists grow as their lines come: a
// count only says where they end. No round has more folders than pictures.
std::optional<ShowState> ParseFirstKind(TextLines& lines, const StateLimits& limits) {
    ShowState state;
    std::string_view line, value;
    std::size_t n = 0;
    if (!ReadFields(lines, state)) return std::nullopt;
    if (!NextField(lines, "Folders", value) || !ParseNumber(value, limits.Pictures, n)) return std::nullopt;
    std::vector<std::string_view> folders;
    for (std::size_t i = 0; i < n; ++i) {
        if (!lines.Next(line)) return std::nullopt;
        folders.push_back(line);
    }
    if (!NextField(lines, "Pictures", value) || !ParseNumber(value, limits.Pictures, n)) return std::nullopt;
    std::size_t roundBytes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t folder = 0;
        std::string_view name;
        std::string picture;
        if (!lines.Next(line) || !PictureLine(line, folders.size(), folder, name) ||
            !Join(folders[folder], name, limits, roundBytes, picture))
            return std::nullopt;
        state.Round.push_back(std::move(picture));
    }
    if (!NextField(lines, "Shown", value) || !ParseNumber(value, state.Round.size(), state.Shown)) return std::nullopt;
    if (!lines.AtEnd()) return std::nullopt;
    return state;
}

// The second kind's round, a picture at a time, after its fields.
template <typename Lines>
class RoundLines {
public:
    explicit RoundLines(const StateLimits& limits) : limits_(limits) {}

    // The counts after the fields: the round's pictures and how many of them were shown.
    bool Counts(Lines& lines, std::size_t& size, std::size_t& shown) {
        std::string_view value;
        if (!NextField(lines, "Pictures", value) || !ParseNumber(value, limits_.Pictures, size_)) return false;
        if (!NextField(lines, "Shown", value) || !ParseNumber(value, size_, shown)) return false;
        size = size_;
        return true;
    }
    // The next picture's path, after the folder lines before it.
    bool Next(Lines& lines, std::string& path) {
        std::string_view line;
        for (;;) {
            if (!lines.Next(line)) return false;
            if (line.substr(0, kFolderField.size()) != kFolderField) break;
            if (folders_.size() >= size_) return false;
            folders_.emplace_back(line.substr(kFolderField.size()));
        }
        std::size_t folder = 0;
        std::string_view name;
        return PictureLine(line, folders_.size(), folder, name) && Join(folders_[folder], name, limits_, roundBytes_, path);
    }

private:
    StateLimits limits_;
    std::size_t size_ = 0;
    std::vector<std::string> folders_;
    std::size_t roundBytes_ = 0;
};

std::optional<ShowState> ParseShowState(std::string_view text, const StateLimits& limits) {
    TextLines lines(text);
    std::string_view line;
    if (!lines.Next(line)) return std::nullopt;
    if (line == kFirstKind) return ParseFirstKind(lines, limits);
    if (line != kHeader) return std::nullopt;
    ShowState state;
    RoundLines<TextLines> round(limits);
    std::size_t size = 0, shown = 0;
    if (!ReadFields(lines, state) || !round.Counts(lines, size, shown)) return std::nullopt;
    // Those to come are written first; the round holds those shown first.
    std::vector<std::string> coming;
    for (std::size_t i = 0; i < size; ++i) {
        std::string picture;
        if (!round.Next(lines, picture)) return std::nullopt;
        (i < size - shown ? coming : state.Round).push_back(std::move(picture));
    }
    if (!lines.AtEnd()) return std::nullopt;
    state.Round.insert(state.Round.end(), std::make_move_iterator(coming.begin()), std::make_move_iterator(coming.end()));
    state.Shown = shown;
    return state;
}

}  // namespace

struct ShowStateReader::Round {
    Round(std::unique_ptr<TextStream> stream, const StateLimits& limits, std::size_t maxBytes)
        : lines(std::move(stream), maxBytes), pictures(limits) {}
    StreamLines lines;
    RoundLines<StreamLines> pictures;
    std::optional<ShowState> whole;  // a state of the first kind, handed out from here
    std::size_t coming = 0;          // the round's first pictures are those to come
    std::size_t read = 0;
};

ShowStateReader::ShowStateReader(std::unique_ptr<TextStream> stream, const StateLimits& limits, std::size_t maxBytes) {
    try {
        round_ = std::make_unique<Round>(std::move(stream), limits, maxBytes);
        std::string_view line;
        ShowState state;
        std::size_t shown = 0;
        if (!round_->lines.Next(line)) {
            round_.reset();
        } else if (line == kFirstKind) {
            std::string text;
            if (round_->lines.Rest(text)) {
                TextLines rest(text);
                round_->whole = ParseFirstKind(rest, limits);
            }
            if (round_->whole) {
                state = *round_->whole;
                state.Round.clear();
                head_ = std::move(state);
                size_ = round_->whole->Round.size();
                round_->coming = size_ - round_->whole->Shown;
            } else {
                round_.reset();
            }
        } else if (line == kHeader && ReadFields(round_->lines, state) &&
                   round_->pictures.Counts(round_->lines, size_, shown)) {
            state.Shown = shown;
            head_ = std::move(state);
            round_->coming = size_ - shown;
        } else {
            round_.reset();
        }
    } catch (const std::bad_alloc&) {
        head_.reset();
        round_.reset();
    }
    if (!head_) size_ = 0;
}

ShowStateReader::~ShowStateReader() = default;

bool ShowStateReader::ReadRound(std::size_t n, std::vector<std::string>& coming, std::vector<std::string>& shown) {
    if (!round_) return false;
    Round& r = *round_;
    try {
        for (std::size_t k = 0; k < n && r.read < size_; ++k, ++r.read) {
            std::string picture;
            if (r.whole) {
                const std::size_t shownCount = size_ - r.coming;
                picture = std::move(r.whole->Round[r.read < r.coming ? shownCount + r.read : r.read - r.coming]);
            } else if (!r.pictures.Next(r.lines, picture)) {
                damaged_ = true;
                round_.reset();
                return false;
            }
            (r.read < r.coming ? coming : shown).push_back(std::move(picture));
        }
        if (r.read < size_) return true;
        if (!r.whole && !r.lines.AtEnd()) damaged_ = true;
    } catch (const std::bad_alloc&) {
        damaged_ = true;
    }
    round_.reset();
    return false;
}

std::unique_ptr<ShowStateReader> OpenShowState(SettingsStorage& storage, const std::string& path) {
    try {
        std::string reason;
        std::unique_ptr<TextStream> stream = storage.OpenText(path, reason);
        if (!stream) return nullptr;
        return std::make_unique<ShowStateReader>(std::move(stream));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::optional<ShowState> LoadShowState(SettingsStorage& storage, const std::string& path) {
    // A state memory cannot hold is as good as a damaged one: the show starts afresh.
    try {
        const std::unique_ptr<ShowStateReader> reader = OpenShowState(storage, path);
        if (!reader || !reader->Head()) return std::nullopt;
        ShowState state = *reader->Head();
        std::vector<std::string> coming;
        while (reader->ReadRound(std::numeric_limits<std::size_t>::max(), coming, state.Round)) {
        }
        if (reader->Damaged()) return std::nullopt;
        state.Round.insert(state.Round.end(), std::make_move_iterator(coming.begin()),
                           std::make_move_iterator(coming.end()));
        return state;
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

std::optional<ShowState> ReadShowState(std::string_view text, const StateLimits& limits) {
    try {
        return ParseShowState(text, limits);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::string WriteShowState(const ShowState& state) {
    // Those still to come first, then those shown; a picture that cannot be kept (it
    // holds a line end) is left out, and the round goes on without it.
    std::vector<std::string_view> order;
    std::size_t shown = 0;
    order.reserve(state.Round.size());
    for (std::size_t i = std::min(state.Shown, state.Round.size()); i < state.Round.size(); ++i)
        if (!HasLineEnd(state.Round[i])) order.push_back(state.Round[i]);
    for (std::size_t i = 0; i < state.Shown && i < state.Round.size(); ++i)
        if (!HasLineEnd(state.Round[i])) {
            order.push_back(state.Round[i]);
            ++shown;
        }

    std::string text;
    std::size_t size = 256 + state.Last.size() + state.EntryText.size();
    for (std::string_view p : order) size += p.size() + 10;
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
    line("Pictures=", std::to_string(order.size()));
    line("Shown=", std::to_string(shown));
    // Each picture is split after its last backslash; a folder's line comes before its
    // first picture, which numbers it.
    std::unordered_map<std::string_view, std::uint32_t> folders;
    for (std::string_view picture : order) {
        const std::size_t slash = picture.rfind('\\');
        const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
        const auto [it, added] = folders.emplace(picture.substr(0, cut), static_cast<std::uint32_t>(folders.size()));
        if (added) line(kFolderField, picture.substr(0, cut));
        text.append(std::to_string(it->second));
        text.push_back('\t');
        line(picture.substr(cut));
    }
    return text;
}

}  // namespace settings
