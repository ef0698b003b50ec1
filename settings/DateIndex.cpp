// The date index's text: a header, the table of folders, then one line per picture,
// "folder<TAB>name<TAB>size<TAB>write time<TAB>date", the date "-" when the picture holds
// none, else "YYYY:MM:DD HH:MM:SS" and its offset (" +HH:MM") when known.
#include "settings/DateIndex.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "settings/TextLines.h"

namespace settings {

namespace {

constexpr std::string_view kHeader = "Lumora date index 1";

std::string DateText(const std::optional<media::PhotoDate>& date) {
    if (!date) return "-";
    char text[40];
    const media::PhotoDate& d = *date;
    int n = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                          d.minute, d.second);
    if (d.hasOffset) {
        const int minutes = d.offsetMinutes < 0 ? -d.offsetMinutes : d.offsetMinutes;
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " %c%02d:%02d",
                           d.offsetMinutes < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return std::string(text, static_cast<std::size_t>(n));
}

// Exactly two digits at text[at], as the writer pads them.
bool TwoDigits(std::string_view text, std::size_t at, int& value) {
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

// The date the writer wrote; false when the text is none it would write. Every digit and
// separator is checked where the writer puts it, so the text is the one DateText gives.
bool ParseDate(std::string_view text, std::optional<media::PhotoDate>& date) {
    if (text == "-") {
        date.reset();
        return true;
    }
    if (text.size() != 19 && text.size() != 26) return false;
    int century = 0, year = 0;
    if (!TwoDigits(text, 0, century) || !TwoDigits(text, 2, year) || text[4] != ':' || text[7] != ':' ||
        text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return false;
    int fields[5];
    for (int i = 0; i < 5; ++i)
        if (!TwoDigits(text, 5 + static_cast<std::size_t>(i) * 3, fields[i])) return false;
    date = media::ParseExifDateTime(text.data(), 19);  // the calendar's checks
    if (!date) return false;
    if (text.size() == 26) {
        int hours = 0, minutes = 0;
        if (text[19] != ' ' || (text[20] != '+' && text[20] != '-') || text[23] != ':' || !TwoDigits(text, 21, hours) ||
            !TwoDigits(text, 24, minutes) || hours > 14 || minutes > 59)
            return false;
        date->hasOffset = true;
        date->offsetMinutes = (hours * 60 + minutes) * (text[20] == '-' ? -1 : 1);
        if (date->offsetMinutes == 0 && text[20] == '-') return false;  // the writer writes +00:00
    }
    return true;
}

bool Writable(std::string_view s) { return s.find_first_of("\r\n\t") == std::string_view::npos; }

}  // namespace

std::string DateIndexPathBeside(const std::string& settingsPath) {
    if (settingsPath.empty()) return std::string();
    const std::size_t slash = settingsPath.rfind('\\');
    return (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) + DateIndexFileName;
}

const DatedFile* DateIndex::Find(const std::string& folder, const std::string& name, std::uint64_t size,
                                 std::uint64_t writeTime) const {
    const auto f = folders_.find(folder);
    if (f == folders_.end()) return nullptr;
    const auto n = f->second.find(name);
    if (n == f->second.end() || n->second.Size != size || n->second.WriteTime != writeTime) return nullptr;
    return &n->second;
}

bool DateIndex::Put(const std::string& folder, const std::string& name, const DatedFile& file) {
    Names& names = folders_[folder];
    const auto it = names.find(name);
    if (it != names.end()) {
        if (!(it->second == file)) changed_ = true;
        it->second = file;
        return true;
    }
    if (pictures_ >= MaxDateIndexPictures) {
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
        folders.push_back(line);
    }
    if (!NextField(lines, "Pictures", value) || !ParseDecimal(value, MaxDateIndexPictures, n)) return std::nullopt;
    DateIndex index;
    // Each folder's names, found once by the folder's number rather than by its text.
    std::vector<DateIndex::Names*> names(folders.size(), nullptr);
    for (std::uint64_t i = 0; i < n; ++i) {
        if (!lines.Next(line)) return std::nullopt;
        std::string_view parts[5];
        for (int p = 0; p < 4; ++p) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) return std::nullopt;
            parts[p] = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        parts[4] = line;
        std::uint64_t folder = 0;
        DatedFile file;
        if (folders.empty() || !ParseDecimal(parts[0], folders.size() - 1, folder) || parts[1].empty() ||
            !ParseDecimal(parts[2], UINT64_MAX, file.Size) || !ParseDecimal(parts[3], UINT64_MAX, file.WriteTime) ||
            !ParseDate(parts[4], file.Date))
            return std::nullopt;
        if (index.pictures_ >= MaxDateIndexPictures) return std::nullopt;  // more than the writer keeps
        DateIndex::Names*& into = names[folder];
        if (!into) into = &index.folders_[std::string(folders[folder])];
        if (!into->emplace(std::string(parts[1]), file).second) return std::nullopt;  // twice
        ++index.pictures_;
    }
    if (!lines.AtEnd() || index.Pictures() != n) return std::nullopt;
    index.MarkSaved();
    return index;
}

std::string WriteDateIndex(const DateIndex& index) {
    // Folders and names in order, so that the same index always makes the same text.
    std::string text;
    std::vector<const std::string*> folders;
    for (const auto& [folder, names] : index.All()) {
        if (Writable(folder) && !names.empty()) folders.push_back(&folder);
    }
    const auto byText = [](const std::string* a, const std::string* b) { return *a < *b; };
    std::sort(folders.begin(), folders.end(), byText);
    auto line = [&](std::string_view a, std::string_view b = {}) {
        text.append(a);
        text.append(b);
        text.append("\r\n");
    };
    line(kHeader);
    line("Folders=", std::to_string(folders.size()));
    std::size_t pictures = 0;
    for (const std::string* folder : folders) {
        line(*folder);
        for (const auto& entry : index.All().at(*folder)) pictures += !entry.first.empty() && Writable(entry.first);
    }
    line("Pictures=", std::to_string(pictures));
    for (std::size_t f = 0; f < folders.size(); ++f) {
        const std::string number = std::to_string(f);
        const DateIndex::Names& names = index.All().at(*folders[f]);
        std::vector<const std::string*> order;
        for (const auto& entry : names) {
            if (!entry.first.empty() && Writable(entry.first)) order.push_back(&entry.first);
        }
        std::sort(order.begin(), order.end(), byText);
        for (const std::string* name : order) {
            const DatedFile& file = names.at(*name);
            text.append(number).append("\t").append(*name).append("\t");
            text.append(std::to_string(file.Size)).append("\t").append(std::to_string(file.WriteTime)).append("\t");
            line(DateText(file.Date));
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
