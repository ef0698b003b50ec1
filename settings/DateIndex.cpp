// The date index's text: a header, the table of folders, then one line per picture,
// "folder<TAB>name<TAB>size<TAB>write time<TAB>date", the date "-" when the picture holds
// none, else "YYYY:MM:DD HH:MM:SS" and its offset (" +HH:MM") when known.
#include "settings/DateIndex.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "settings/TextLines.h"

namespace settings {

namespace {

// Keeps dated pictures in nested maps, by folder and then by name, and carries them to and from
// text. Loading gathers the stream into one string and parses it whole: if a step fails, the
// caller gets an empty index, not the part read so far. The writer sorts and filters first, then
// writes counts and folder numbers that the parser checks against the lines it finds. The layout
// is thus fixed in two places, and a change to the writer's helpers needs the same change in the
// parser. Both the parser and Put raise pictures_ with each name added, because the size limit
// rests on that count.
constexpr std::string_view kHeader = "Lumora date index 1";

// Appends n as width digits, zeros in front.
void AppendDigits(std::string& text, int n, int width) {
    // Room for four digits, so width must not exceed 4 and n must not be negative. Digits beyond
    // the width are dropped from the front; 7 at width 2 becomes "07".
    char digits[4];
    for (int i = width - 1; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
    text.append(digits, static_cast<std::size_t>(width));
}

// Appends the date as the file keeps it: "-", or "YYYY:MM:DD HH:MM:SS" and " +HH:MM".
void AppendDate(std::string& text, const std::optional<media::PhotoDate>& date) {
    if (!date) {
        text.push_back('-');
        return;
    }
    const media::PhotoDate& d = *date;
    AppendDigits(text, d.year, 4);
    const std::pair<char, int> fields[5] = {{':', d.month}, {':', d.day}, {' ', d.hour}, {':', d.minute}, {':', d.second}};
    for (const auto& [separator, value] : fields) {
        text.push_back(separator);
        AppendDigits(text, value, 2);
    }
    // Stopping here leaves 19 characters; the offset adds 7. ParseDate tells the two forms apart
    // by that length.
    if (!d.hasOffset) return;
    // The sign is written apart from the digits, since a negative remainder would give characters
    // below '0'. An offset of -210 gives 210 here, then " -03:30".
    const int minutes = d.offsetMinutes < 0 ? -d.offsetMinutes : d.offsetMinutes;
    text.append(d.offsetMinutes < 0 ? " -" : " +");
    AppendDigits(text, minutes / 60, 2);
    text.push_back(':');
    AppendDigits(text, minutes % 60, 2);
}

void AppendNumber(std::string& text, std::uint64_t n) {
    // The largest 64-bit value has 20 digits. They are filled from the back, so the number starts
    // at digits + i.
    char digits[20];
    int i = 20;
    // The body runs once even for zero, which is written as "0" and not as an empty field.
    do {
        digits[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    text.append(digits + i, static_cast<std::size_t>(20 - i));
}

// Exactly two digits at text[at], as the writer pads them.
bool TwoDigits(std::string_view text, std::size_t at, int& value) {
    // Reads without a bounds check: the caller must know that at + 1 lies inside the text.
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

// The date the writer wrote; false when the text is none it would write. Every digit and
// separator is checked where the writer puts it, so the text is the one AppendDate gives.
bool ParseDate(std::string_view text, std::optional<media::PhotoDate>& date) {
    if (text == "-") {
        date.reset();
        return true;
    }
    // This length check is what keeps the fixed positions read below inside the text.
    if (text.size() != 19 && text.size() != 26) return false;
    media::PhotoDate d;
    int century = 0, year = 0;
    if (!TwoDigits(text, 0, century) || !TwoDigits(text, 2, year) || text[4] != ':' || text[7] != ':' ||
        text[10] != ' ' || text[13] != ':' || text[16] != ':' || !TwoDigits(text, 5, d.month) ||
        !TwoDigits(text, 8, d.day) || !TwoDigits(text, 11, d.hour) || !TwoDigits(text, 14, d.minute) ||
        !TwoDigits(text, 17, d.second))
        return false;
    // The year was read as two pairs: "2024" gives 20 and 24, then 20 * 100 + 24.
    d.year = century * 100 + year;
    // The digit checks alone would let month 13 or hour 99 through.
    if (!media::PossibleDate(d)) return false;
    if (text.size() == 26) {
        int hours = 0, minutes = 0;
        if (text[19] != ' ' || (text[20] != '+' && text[20] != '-') || text[23] != ':' || !TwoDigits(text, 21, hours) ||
            !TwoDigits(text, 24, minutes) || hours > 14 || minutes > 59)
            return false;
        d.hasOffset = true;
        d.offsetMinutes = (hours * 60 + minutes) * (text[20] == '-' ? -1 : 1);
        if (d.offsetMinutes == 0 && text[20] == '-') return false;  // the writer writes +00:00
    }
    // Assigned after the last check, so a refused text leaves the caller's date as it was.
    date = d;
    return true;
}

// Tabs part the fields and CR LF ends the lines, so a name holding one would break the layout. An
// empty string passes; where that matters, it is tested separately.
bool Writable(std::string_view s) { return s.find_first_of("\r\n\t") == std::string_view::npos; }

}  // namespace

std::string DateIndexPathBeside(const std::string& settingsPath) {
    if (settingsPath.empty()) return std::string();
    const std::size_t slash = settingsPath.rfind('\\');
    return (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) + DateIndexFileName;
}

// A null result means unknown or changed since; a result with an empty Date means the picture was
// read and holds none. The pointer goes into the index and lasts until that entry is erased or the
// index goes.
const DatedFile* DateIndex::Find(const std::string& folder, const std::string& name, std::uint64_t size,
                                 std::uint64_t writeTime) const {
    const auto f = folders_.find(folder);
    if (f == folders_.end()) return nullptr;
    const auto n = f->second.find(name);
    if (n == f->second.end() || n->second.Size != size || n->second.WriteTime != writeTime) return nullptr;
    return &n->second;
}

bool DateIndex::Put(const std::string& folder, const std::string& name, const DatedFile& file) {
    // Creates the folder's entry when it is new, even if the picture is then refused.
    Names& names = folders_[folder];
    const auto it = names.find(name);
    if (it != names.end()) {
        // Putting the same values again does not mark the index as changed.
        if (!(it->second == file)) changed_ = true;
        it->second = file;
        return true;
    }
    // Reached by new names alone, so a full index still updates the pictures it knows.
    if (pictures_ >= MaxDateIndexPictures) {
        // Takes back the empty folder made above; names must not be used after this.
        if (names.empty()) folders_.erase(folder);
        return false;
    }
    names.emplace(name, file);
    ++pictures_;
    changed_ = true;
    return true;
}

std::optional<DateIndex> ReadDateIndex(std::string_view text) {
    TextLines lines(text);
    std::string_view line, value;
    if (!lines.Next(line) || line != kHeader) return std::nullopt;
    std::uint64_t n = 0;
    if (!NextField(lines, "Folders", value) || !ParseDecimal(value, MaxDateIndexPictures, n)) return std::nullopt;
    // Grown as the lines come, never on the file's word alone.
    std::vector<std::string_view> folders;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (!lines.Next(line) || !Writable(line)) return std::nullopt;
        // A view into text, not a copy; the folder becomes a string of its own once a picture
        // names it.
        folders.push_back(line);
    }
    if (!NextField(lines, "Pictures", value) || !ParseDecimal(value, MaxDateIndexPictures, n)) return std::nullopt;
    DateIndex index;
    // Each folder's names, found once by the folder's number rather than by its text.
    std::vector<DateIndex::Names*> names(folders.size(), nullptr);
    // The picture lines are most of the file: each is taken in one pass over its bytes.
    const char* at = text.data() + (text.size() - lines.BytesLeft());
    const char* const end = text.data() + text.size();
    for (std::uint64_t i = 0; i < n; ++i) {
        std::string_view parts[5];
        int part = 0;
        const char* start = at;
        for (;; ++at) {
            if (at == end) return std::nullopt;
            const char c = *at;
            if (c == '\t') {
                // A line has four tabs, so a fifth is refused before it could run past parts.
                if (part == 4) return std::nullopt;
                parts[part++] = std::string_view(start, static_cast<std::size_t>(at - start));
                start = at + 1;
            } else if (c == '\r' || c == '\n') {
                // The distance to the end is tested before at[1] is read, so a text cut off after
                // its CR is refused safely.
                if (c == '\n' || part != 4 || end - at < 2 || at[1] != '\n') return std::nullopt;
                parts[4] = std::string_view(start, static_cast<std::size_t>(at - start));
                at += 2;
                break;
            }
        }
        std::uint64_t folder = 0;
        DatedFile file;
        // The empty test comes first because size() - 1 would wrap around. With three folders, the
        // numbers 0 to 2 pass.
        if (folders.empty() || !ParseDecimal(parts[0], folders.size() - 1, folder) || parts[1].empty() ||
            !ParseDecimal(parts[2], UINT64_MAX, file.Size) || !ParseDecimal(parts[3], UINT64_MAX, file.WriteTime) ||
            !ParseDate(parts[4], file.Date))
            return std::nullopt;
        if (index.pictures_ >= MaxDateIndexPictures) return std::nullopt;  // more than the writer keeps
        DateIndex::Names*& into = names[folder];
        // The map is looked up at a folder's first picture only. The kept pointer stays good,
        // since an unordered_map does not move its elements when it grows.
        if (!into) into = &index.folders_[std::string(folders[folder])];
        if (!into->emplace(std::string(parts[1]), file).second) return std::nullopt;  // twice
        ++index.pictures_;
    }
    // Bytes left after the last counted line refuse the text too.
    if (at != end || index.Pictures() != n) return std::nullopt;
    index.MarkSaved();
    return index;
}

std::string WriteDateIndex(const DateIndex& index) {
    // Folders and names in order, so that the same index always makes the same text.
    using Folder = DateIndex::Folders::value_type;
    using Entry = DateIndex::Names::value_type;
    std::vector<const Folder*> folders;
    // The size is only an estimate for reserve; the string still grows if it falls short.
    std::size_t size = 64, pictures = 0;
    for (const Folder& folder : index.All()) {
        if (!Writable(folder.first) || folder.second.empty()) continue;
        folders.push_back(&folder);
        size += folder.first.size() + 2;
        for (const Entry& entry : folder.second) size += entry.first.size() + 64;
    }
    std::sort(folders.begin(), folders.end(), [](const Folder* a, const Folder* b) { return a->first < b->first; });
    std::vector<std::vector<const Entry*>> names(folders.size());
    // Runs after the folders are sorted: f is the number written on each picture line, so it must
    // match the folder's place in the table.
    for (std::size_t f = 0; f < folders.size(); ++f) {
        for (const Entry& entry : folders[f]->second)
            if (!entry.first.empty() && Writable(entry.first)) names[f].push_back(&entry);
        std::sort(names[f].begin(), names[f].end(), [](const Entry* a, const Entry* b) { return a->first < b->first; });
        // Counted after the filter, not taken from Pictures(): a count that included names left
        // out would make the reader refuse the file.
        pictures += names[f].size();
    }

    std::string text;
    text.reserve(size);
    text.append(kHeader).append("\r\nFolders=");
    AppendNumber(text, folders.size());
    text.append("\r\n");
    for (const Folder* folder : folders) text.append(folder->first).append("\r\n");
    text.append("Pictures=");
    AppendNumber(text, pictures);
    text.append("\r\n");
    for (std::size_t f = 0; f < folders.size(); ++f) {
        for (const Entry* entry : names[f]) {
            AppendNumber(text, f);
            text.push_back('\t');
            text.append(entry->first).push_back('\t');
            AppendNumber(text, entry->second.Size);
            text.push_back('\t');
            AppendNumber(text, entry->second.WriteTime);
            text.push_back('\t');
            AppendDate(text, entry->second.Date);
            text.append("\r\n");
        }
    }
    return text;
}

DateIndex LoadDateIndex(SettingsStorage& storage, const std::string& path) {
    std::string reason;
    const std::unique_ptr<TextStream> stream = storage.OpenText(path, reason);
    if (!stream) return DateIndex();
    try {
        std::string text, piece;
        for (;;) {
            if (!stream->Read(piece, reason)) return DateIndex();
            if (piece.empty()) break;
            // Tested before appending, so the text never grows past the limit.
            if (text.size() + piece.size() > MaxDateIndexBytes) return DateIndex();
            text += piece;
        }
        std::optional<DateIndex> index = ReadDateIndex(text);
        return index ? std::move(*index) : DateIndex();
    } catch (const std::bad_alloc&) {
        return DateIndex();  // no room for it: the dates are read again
    }
}

}  // namespace settings
