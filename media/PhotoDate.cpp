// The date a photo was taken, from the EXIF in the first bytes of its file. Every read
// goes through a small page cache whose fetches are bounded; every walk (markers,
// chunks, boxes, directory entries) has a count of its own, so that no file costs more
// than a few pages to look into, whatever it claims.
#include "media/PhotoDate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace media {

namespace {

constexpr std::size_t PageSize = 4096;
constexpr int MaxSegments = 64;        // JPEG markers, PNG and WebP chunks, top-level boxes walked
constexpr std::uint32_t MaxItems = 65536;  // HEIF item infos and locations walked
constexpr int MaxIfdEntries = 1024;     // entries of one TIFF directory read

// Random access to the source through cached pages, at most MaxDateReadBytes fetched.
class PagedReader {
public:
    explicit PagedReader(ByteSource& source) : source_(source), size_(source.Size()) {}

    std::uint64_t Size() const { return size_; }
    std::uint64_t Fetched() const { return fetched_; }

    // Copies n bytes at offset; false when they lie past the end, past the budget or the
    // source fails.
    bool Read(std::uint64_t offset, void* out, std::size_t n) {
        if (offset > size_ || n > size_ - offset) return false;
        auto* to = static_cast<std::uint8_t*>(out);
        while (n > 0) {
            const std::uint64_t index = offset / PageSize;
            const Page* page = Fetch(index);
            if (!page) return false;
            const std::size_t at = static_cast<std::size_t>(offset - index * PageSize);
            if (at >= page->bytes.size()) return false;
            const std::size_t take = std::min(n, page->bytes.size() - at);
            std::memcpy(to, page->bytes.data() + at, take);
            to += take;
            offset += take;
            n -= take;
        }
        return true;
    }

private:
    struct Page {
        std::uint64_t index;
        std::vector<std::uint8_t> bytes;
    };

    const Page* Fetch(std::uint64_t index) {
        for (const Page& page : pages_) {
            if (page.index == index) return &page;
        }
        const std::uint64_t start = index * PageSize;
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(PageSize, size_ - start));
        if (fetched_ + length > MaxDateReadBytes) return nullptr;
        Page page{index, std::vector<std::uint8_t>(length)};
        std::size_t done = 0;
        fetched_ += length;
        if (!source_.ReadAt(start, page.bytes.data(), length, done) || done != length) return nullptr;
        pages_.push_back(std::move(page));
        return &pages_.back();
    }

    ByteSource& source_;
    std::uint64_t size_;
    std::uint64_t fetched_ = 0;
    std::vector<Page> pages_;
};

std::uint32_t Be16(const std::uint8_t* b) { return std::uint32_t{b[0]} << 8 | b[1]; }
std::uint32_t Be32(const std::uint8_t* b) { return Be16(b) << 16 | Be16(b + 2); }
std::uint32_t Le32(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

// A run of bytes of the file that holds TIFF-structured data (an EXIF block).
struct Span {
    std::uint64_t start = 0, length = 0;
};

// Where the TIFF data starts in an EXIF block that may begin with "Exif\0\0".
Span SkipExifPrefix(PagedReader& in, Span span) {
    std::uint8_t prefix[6];
    if (span.length >= 6 && in.Read(span.start, prefix, 6) && std::memcmp(prefix, "Exif\0\0", 6) == 0) {
        span.start += 6;
        span.length -= 6;
    }
    return span;
}

// The texts of the date and offset tags of an EXIF block.
struct ExifTexts {
    enum Tag { Original, Digitized, Modified, Count };
    std::array<std::string, Count> dates, offsets;
};

class TiffReader {
public:
    TiffReader(PagedReader& in, Span span) : in_(in), span_(span) {}

    bool Read(ExifTexts& texts) {
        std::uint8_t header[8];
        if (!Get(0, header, 8)) return false;
        if (header[0] == 'I' && header[1] == 'I') {
            little_ = true;
        } else if (header[0] != 'M' || header[1] != 'M') {
            return false;
        }
        if (U16(header + 2) != 42) return false;
        std::uint32_t exifIfd = 0;
        if (!Directory(U32(header + 4), texts, &exifIfd)) return false;
        if (exifIfd != 0) Directory(exifIfd, texts, nullptr);
        return true;
    }

private:
    bool Get(std::uint64_t offset, void* out, std::size_t n) {
        if (offset > span_.length || n > span_.length - offset) return false;
        return in_.Read(span_.start + offset, out, n);
    }
    std::uint32_t U16(const std::uint8_t* b) const { return little_ ? std::uint32_t{b[0]} | b[1] << 8 : Be16(b); }
    std::uint32_t U32(const std::uint8_t* b) const { return little_ ? Le32(b) : Be32(b); }

    // Reads the date tags of the directory at offset; in the first directory also the
    // place of the EXIF directory.
    bool Directory(std::uint32_t offset, ExifTexts& texts, std::uint32_t* exifIfd) {
        std::uint8_t countBytes[2];
        if (!Get(offset, countBytes, 2)) return false;
        const int count = std::min<int>(static_cast<int>(U16(countBytes)), MaxIfdEntries);
        for (int i = 0; i < count; ++i) {
            std::uint8_t e[12];
            if (!Get(std::uint64_t{offset} + 2 + 12 * static_cast<std::uint64_t>(i), e, 12)) return i > 0;
            const std::uint32_t tag = U16(e), type = U16(e + 2), n = U32(e + 4);
            if (exifIfd && tag == 0x8769 && (type == 4 || type == 13) && n == 1) {
                *exifIfd = U32(e + 8);
                continue;
            }
            std::string* text = nullptr;
            switch (tag) {
                case 0x0132: text = exifIfd ? &texts.dates[ExifTexts::Modified] : nullptr; break;
                case 0x9003: text = &texts.dates[ExifTexts::Original]; break;
                case 0x9004: text = &texts.dates[ExifTexts::Digitized]; break;
                case 0x9010: text = &texts.offsets[ExifTexts::Modified]; break;
                case 0x9011: text = &texts.offsets[ExifTexts::Original]; break;
                case 0x9012: text = &texts.offsets[ExifTexts::Digitized]; break;
                default: break;
            }
            // ASCII as the standard has it; BYTE and UNDEFINED as some writers put it.
            if (!text || (type != 2 && type != 1 && type != 7) || n == 0 || n > 64) continue;
            char value[64];
            if (n <= 4) {
                std::memcpy(value, e + 8, n);  // small values stand in the entry itself
            } else if (!Get(U32(e + 8), value, n)) {
                continue;
            }
            const void* nul = std::memchr(value, '\0', n);
            text->assign(value, nul ? static_cast<const char*>(nul) - value : n);
        }
        return true;
    }

    PagedReader& in_;
    Span span_;
    bool little_ = false;
};

// The EXIF block of each container, when there is one.
std::optional<Span> JpegExif(PagedReader& in) {
    std::uint64_t at = 2;
    for (int i = 0; i < MaxSegments && at < MaxDateReadBytes; ++i) {
        std::uint8_t m[4];
        if (!in.Read(at, m, 2)) return std::nullopt;
        if (m[0] != 0xFF) return std::nullopt;
        if (m[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (m[1] == 0xD8 || m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (m[1] == 0xDA || m[1] == 0xD9) return std::nullopt;  // the pixels, or the end
        if (!in.Read(at + 2, m + 2, 2)) return std::nullopt;
        const std::uint32_t length = Be16(m + 2);
        if (length < 2) return std::nullopt;
        if (m[1] == 0xE1 && length >= 8) {
            std::uint8_t id[6];
            if (in.Read(at + 4, id, 6) && std::memcmp(id, "Exif\0\0", 6) == 0) return Span{at + 10, length - 8};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<Span> PngExif(PagedReader& in) {
    std::uint64_t at = 8;
    for (int i = 0; i < MaxSegments && at < MaxDateReadBytes; ++i) {
        std::uint8_t h[8];
        if (!in.Read(at, h, 8)) return std::nullopt;
        const std::uint32_t length = Be32(h);
        if (length > 0x7FFFFFFFu) return std::nullopt;
        if (std::memcmp(h + 4, "eXIf", 4) == 0) return SkipExifPrefix(in, Span{at + 8, length});
        // Past the first pixel data nothing is looked at.
        if (std::memcmp(h + 4, "IDAT", 4) == 0 || std::memcmp(h + 4, "IEND", 4) == 0) return std::nullopt;
        at += 12 + std::uint64_t{length};
    }
    return std::nullopt;
}

std::optional<Span> WebPExif(PagedReader& in) {
    std::uint8_t riff[12];
    if (!in.Read(0, riff, 12)) return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>(in.Size(), 8 + std::uint64_t{Le32(riff + 4)});
    std::uint64_t at = 12;
    for (int i = 0; i < MaxSegments && at + 8 <= end; ++i) {
        std::uint8_t h[8];
        if (!in.Read(at, h, 8)) return std::nullopt;
        const std::uint64_t length = Le32(h + 4);
        if (i == 0) {
            // Only the extended format carries metadata, and says so in its flags.
            std::uint8_t flags = 0;
            if (std::memcmp(h, "VP8X", 4) != 0 || !in.Read(at + 8, &flags, 1) || !(flags & 0x08)) return std::nullopt;
        }
        if (std::memcmp(h, "EXIF", 4) == 0) return SkipExifPrefix(in, Span{at + 8, std::min(length, end - at - 8)});
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// ISO base media file format boxes, as a HEIF or AVIF file is made of.
struct Box {
    char type[5] = {};
    std::uint64_t start = 0;   // of the box's content
    std::uint64_t length = 0;  // of the content
};

// The box at offset within [.., end); false when there is none.
bool ReadBox(PagedReader& in, std::uint64_t offset, std::uint64_t end, Box& box) {
    std::uint8_t h[16];
    if (offset + 8 > end || !in.Read(offset, h, 8)) return false;
    std::uint64_t size = Be32(h);
    std::uint64_t header = 8;
    if (size == 1) {
        if (offset + 16 > end || !in.Read(offset + 8, h + 8, 8)) return false;
        size = std::uint64_t{Be32(h + 8)} << 32 | Be32(h + 12);
        header = 16;
    } else if (size == 0) {
        size = end - offset;
    }
    if (size < header || size > end - offset) return false;
    std::memcpy(box.type, h + 4, 4);
    box.start = offset + header;
    box.length = size - header;
    return true;
}

// Reads an unsigned number of size 0, 4 or 8 bytes (as iloc gives them) at at.
bool ReadSized(PagedReader& in, std::uint64_t& at, unsigned size, std::uint64_t& value) {
    std::uint8_t b[8];
    value = 0;
    if (size == 0) return true;
    if ((size != 4 && size != 8) || !in.Read(at, b, size)) return false;
    for (unsigned i = 0; i < size; ++i) value = value << 8 | b[i];
    at += size;
    return true;
}

// The first Exif item of the meta box and where its bytes lie.
std::optional<Span> HeifExif(PagedReader& in) {
    Box box;
    if (!ReadBox(in, 0, in.Size(), box) || std::memcmp(box.type, "ftyp", 4) != 0) return std::nullopt;
    std::optional<Box> meta;
    for (int i = 0; i < MaxSegments && !meta; ++i) {
        const std::uint64_t next = box.start + box.length;
        if (!ReadBox(in, next, in.Size(), box)) return std::nullopt;
        if (std::memcmp(box.type, "meta", 4) == 0) meta = box;
    }
    if (!meta || meta->length < 4) return std::nullopt;
    std::optional<Box> iinf, iloc, idat;
    const std::uint64_t metaEnd = meta->start + meta->length;
    std::uint64_t at = meta->start + 4;  // after the full box's version and flags
    for (int i = 0; i < MaxSegments && ReadBox(in, at, metaEnd, box); ++i) {
        if (std::memcmp(box.type, "iinf", 4) == 0) iinf = box;
        if (std::memcmp(box.type, "iloc", 4) == 0) iloc = box;
        if (std::memcmp(box.type, "idat", 4) == 0) idat = box;
        at = box.start + box.length;
    }
    if (!iinf || !iloc) return std::nullopt;

    // The item infos: the first of type Exif.
    std::uint8_t v[4];
    if (!in.Read(iinf->start, v, 4)) return std::nullopt;
    const std::uint64_t iinfEnd = iinf->start + iinf->length;
    at = iinf->start + 4 + (v[0] == 0 ? 2 : 4);
    std::optional<std::uint32_t> exifItem;
    for (std::uint32_t i = 0; i < MaxItems && !exifItem && ReadBox(in, at, iinfEnd, box); ++i) {
        at = box.start + box.length;
        std::uint8_t e[12];
        if (std::memcmp(box.type, "infe", 4) != 0 || box.length < 12 || !in.Read(box.start, e, 12)) continue;
        if (e[0] == 2 && std::memcmp(e + 8, "Exif", 4) == 0) exifItem = Be16(e + 4);
        if (e[0] == 3 && box.length >= 14) {
            std::uint8_t type[4];
            if (in.Read(box.start + 10, type, 4) && std::memcmp(type, "Exif", 4) == 0) exifItem = Be32(e + 4);
        }
    }
    if (!exifItem) return std::nullopt;

    // The item's location: one extent, in the file or in the meta box's own data.
    std::uint8_t h[8];
    if (!in.Read(iloc->start, h, 8)) return std::nullopt;
    const unsigned version = h[0];
    if (version > 2) return std::nullopt;
    const unsigned offsetSize = h[4] >> 4, lengthSize = h[4] & 15, baseSize = h[5] >> 4;
    const unsigned indexSize = version >= 1 ? h[5] & 15 : 0;
    std::uint32_t items;
    at = iloc->start + 6;
    if (version < 2) {
        items = Be16(h + 6);
        at += 2;
    } else {
        std::uint8_t n[4];
        if (!in.Read(at, n, 4)) return std::nullopt;
        items = Be32(n);
        at += 4;
    }
    for (std::uint32_t i = 0; i < std::min(items, MaxItems); ++i) {
        std::uint8_t b[4];
        std::uint32_t id;
        if (version < 2) {
            if (!in.Read(at, b, 2)) return std::nullopt;
            id = Be16(b);
            at += 2;
        } else {
            if (!in.Read(at, b, 4)) return std::nullopt;
            id = Be32(b);
            at += 4;
        }
        unsigned method = 0;
        if (version >= 1) {
            if (!in.Read(at, b, 2)) return std::nullopt;
            method = b[1] & 15;
            at += 2;
        }
        at += 2;  // data reference index
        std::uint64_t base = 0;
        if (!ReadSized(in, at, baseSize, base) || !in.Read(at, b, 2)) return std::nullopt;
        const std::uint32_t extents = Be16(b);
        at += 2;
        std::uint64_t offset = 0, length = 0;
        for (std::uint32_t x = 0; x < extents; ++x) {
            std::uint64_t index = 0;
            if (!ReadSized(in, at, indexSize, index) || !ReadSized(in, at, offsetSize, offset) ||
                !ReadSized(in, at, lengthSize, length)) {
                return std::nullopt;
            }
        }
        if (id != *exifItem) continue;
        if (extents != 1) return std::nullopt;
        std::uint64_t start = 0, limit = 0;
        if (method == 0) {
            limit = in.Size();
        } else if (method == 1 && idat) {
            start = idat->start;
            limit = idat->length;
        } else {
            return std::nullopt;
        }
        if (base > limit || offset > limit - base) return std::nullopt;
        const std::uint64_t from = base + offset;
        if (length == 0 || length > limit - from) length = limit - from;
        // The item opens with the distance from its fifth byte to the TIFF header.
        std::uint8_t skip[4];
        if (length < 4 || !in.Read(start + from, skip, 4)) return std::nullopt;
        const std::uint64_t tiff = Be32(skip);
        if (tiff > length - 4) return std::nullopt;
        return SkipExifPrefix(in, Span{start + from + 4 + tiff, length - 4 - tiff});
    }
    return std::nullopt;
}

int Digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "+HH:MM" or "-HH:MM", in minutes east of UTC.
std::optional<int> ParseOffset(const std::string& text) {
    if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
    const int hours = Digits(text.data() + 1, 2), minutes = Digits(text.data() + 4, 2);
    if (hours < 0 || minutes < 0 || minutes > 59 || hours * 60 + minutes > 14 * 60) return std::nullopt;
    return (text[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

std::int64_t DaysFromCivil(int year, int month, int day) {
    // Counted from 1 March, so that the leap day ends the year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::optional<PhotoDate> ParseExifDateTime(const char* text, std::size_t length) {
    std::string t(text, length);
    while (!t.empty() && (t.back() == '\0' || t.back() == ' ')) t.pop_back();
    if (t.size() < 10) return std::nullopt;
    PhotoDate d;
    d.year = Digits(t.data(), 4);
    d.month = Digits(t.data() + 5, 2);
    d.day = Digits(t.data() + 8, 2);
    const char s1 = t[4], s2 = t[7];
    if ((s1 != ':' && s1 != '-') || s2 != s1) return std::nullopt;
    if (t.size() > 10) {
        if (t.size() < 19 || (t[10] != ' ' && t[10] != 'T') || t[13] != ':' || t[16] != ':') return std::nullopt;
        d.hour = Digits(t.data() + 11, 2);
        d.minute = Digits(t.data() + 14, 2);
        d.second = Digits(t.data() + 17, 2);
    }
    if (!PossibleDate(d)) return std::nullopt;
    return d;
}

bool PossibleDate(const PhotoDate& d) {
    // Photography is younger than 1800: an earlier year is a field left empty or damaged.
    if (d.year < 1800 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > DaysInMonth(d.year, d.month))
        return false;
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 60) return false;
    // What a camera without a set clock writes.
    return !(d.year == 1970 && d.month == 1 && d.day == 1 && d.hour == 0 && d.minute == 0);
}

DateRead ReadPhotoDate(ByteSource& source, std::uint64_t writeTime) {
    PagedReader in(source);
    DateRead result;
    std::uint8_t head[12] = {};
    std::optional<Span> exif;
    if (in.Read(0, head, std::min<std::uint64_t>(12, in.Size()))) {
        static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (in.Size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
            exif = JpegExif(in);
        } else if (in.Size() >= 8 && std::memcmp(head, png, 8) == 0) {
            exif = PngExif(in);
        } else if (in.Size() >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
            exif = WebPExif(in);
        } else if (in.Size() >= 12 && std::memcmp(head + 4, "ftyp", 4) == 0) {
            exif = HeifExif(in);
        } else if (in.Size() >= 8 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0)) {
            exif = Span{0, in.Size()};
        }
    }
    ExifTexts texts;
    if (exif && TiffReader(in, *exif).Read(texts)) {
        for (int tag = 0; tag < ExifTexts::Count && !result.date; ++tag) {
            std::optional<PhotoDate> date = ParseExifDateTime(texts.dates[tag].data(), texts.dates[tag].size());
            if (!date) continue;
            if (const std::optional<int> offset = ParseOffset(texts.offsets[tag])) {
                date->hasOffset = true;
                date->offsetMinutes = *offset;
            }
            if (writeTime != 0) {
                // Seconds since 1970 in UTC, the camera's time taken as UTC when its zone is
                // not known: the day's margin covers every zone.
                const std::int64_t taken = DaysFromCivil(date->year, date->month, date->day) * 86400 +
                                           date->hour * 3600 + date->minute * 60 + date->second -
                                           (date->hasOffset ? date->offsetMinutes * 60 : 0);
                const std::int64_t written = static_cast<std::int64_t>(writeTime / 10000000) - 11644473600LL;
                if (taken > written + 86400) continue;
            }
            result.date = date;
        }
    }
    result.bytesRead = in.Fetched();
    return result;
}

}  // namespace media
