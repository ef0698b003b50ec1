// The photo date reader: EXIF blocks in both byte orders written here, wrapped in each
// container the reader knows, and files whose dates exiftool wrote (DateFixtures.cmake).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "media/PhotoDate.h"

namespace {

using media::PhotoDate;

// An EXIF block (TIFF data): DateTime in the first directory, the other tags in the EXIF
// directory it points to.
struct ExifTags {
    // A map hands its entries out in ascending tag order, which TIFF asks of a directory, and
    // holds one text per tag. The order in which a test lists its tags therefore makes no
    // difference to the bytes.
    std::map<int, std::string> tags;  // tag -> text, NUL added
    bool little = true;
};

// Works out all sizes before writing, because entries hold offsets to texts that come later. With
// Original alone, the first directory holds only the pointer (2 + 12 + 4 = 18 bytes at 8), the
// second starts at 26 and is 18 bytes long too, and the text lies at 44. Its 19 characters and NUL
// bring the block to 64 bytes.
std::string Tiff(const ExifTags& exif) {
    std::string out;
    auto u16 = [&](std::uint32_t v) {
        if (exif.little) {
            out += char(v & 255), out += char(v >> 8 & 255);
        } else {
            out += char(v >> 8 & 255), out += char(v & 255);
        }
    };
    // The order of the halves has to turn with the order of the bytes: 8 becomes 08 00 00 00 in an
    // II block and 00 00 00 08 in an MM block.
    auto u32 = [&](std::uint32_t v) {
        if (exif.little) {
            u16(v & 0xFFFF), u16(v >> 16);
        } else {
            u16(v >> 16), u16(v & 0xFFFF);
        }
    };
    std::vector<std::pair<int, std::string>> first, second;
    // Only DateTime goes to the first directory; any other tag, 0x010F included, goes to the EXIF
    // directory. The NUL becomes part of the text here, so the counts and offsets below include
    // it.
    for (const auto& [tag, text] : exif.tags) (tag == 0x0132 ? first : second).push_back({tag, text + '\0'});
    // Layout: header, first directory (its entries and the EXIF pointer), the EXIF
    // directory, then the texts.
    const std::uint32_t firstAt = 8;
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte offset of the next one. The
    // added entry is the pointer to the EXIF directory, which is written even when no other tag is
    // there.
    const std::uint32_t firstSize = 2 + 12 * static_cast<std::uint32_t>(first.size() + 1) + 4;
    const std::uint32_t secondAt = firstAt + firstSize;
    const std::uint32_t secondSize = 2 + 12 * static_cast<std::uint32_t>(second.size()) + 4;
    std::uint32_t textAt = secondAt + secondSize;
    std::string texts;
    out += exif.little ? "II" : "MM";
    u16(42);
    u32(firstAt);
    // Writes 12 bytes per entry: tag, type 2 (ASCII), count, then the text or its offset. It
    // appends longer texts to the shared string as it goes, so the two calls must come in the
    // order in which the directories are laid out.
    auto entries = [&](const std::vector<std::pair<int, std::string>>& list) {
        for (const auto& [tag, text] : list) {
            u16(static_cast<std::uint32_t>(tag));
            u16(2);
            u32(static_cast<std::uint32_t>(text.size()));
            // TIFF keeps a value of up to 4 bytes in the entry itself, padded to 4. "201" with its
            // NUL just fits; a longer text leaves its offset from the start of the block there.
            if (text.size() <= 4) {
                out += text + std::string(4 - text.size(), '\0');
            } else {
                u32(textAt + static_cast<std::uint32_t>(texts.size()));
                texts += text;
            }
        }
    };
    u16(static_cast<std::uint32_t>(first.size() + 1));
    entries(first);
    // The pointer is one LONG (type 4) under tag 0x8769. It follows DateTime, whose tag is
    // smaller, so the directory stays in ascending order.
    u16(0x8769), u16(4), u32(1), u32(secondAt);
    u32(0);
    u16(static_cast<std::uint32_t>(second.size()));
    entries(second);
    u32(0);
    // The offsets in the entries hold only if exactly textAt bytes have been written by now; a
    // change to what is written above needs the same change in the sizes.
    return out + texts;
}

std::string Be16(std::uint32_t v) { return {char(v >> 8 & 255), char(v & 255)}; }
std::string Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
std::string Le32(std::uint32_t v) { return {char(v & 255), char(v >> 8 & 255), char(v >> 16 & 255), char(v >> 24)}; }

// The APP1 length counts its own 2 bytes and the 6 of "Exif\0\0", hence the 8, and must fit in 16
// bits: a block may have at most 65527 bytes. Whole segments given in before come ahead of the
// EXIF. What follows the scan marker is filler, not image data.
std::string Jpeg(const std::string& tiff, const std::string& before = "") {
    const std::string app0 = "\xFF\xE0" + Be16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    const std::string app1 = "\xFF\xE1" + Be16(static_cast<std::uint32_t>(tiff.size() + 8)) + std::string("Exif\0\0", 6) + tiff;
    return "\xFF\xD8" + app0 + before + app1 + "\xFF\xDA" + Be16(2) + std::string(64, '\x55') + "\xFF\xD9";
}

// The length counts the data alone, not the type or the checksum. "CRC!" fills the checksum's four
// bytes without being one, so these files give a date only while the reader does not verify it.
std::string PngChunk(const std::string& type, const std::string& data) {
    return Be32(static_cast<std::uint32_t>(data.size())) + type + data + "CRC!";
}
std::string Png(const std::string& tiff, bool afterPixels = false) {
    std::string png = "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", std::string(13, '\1'));
    if (!afterPixels) png += PngChunk("eXIf", tiff);
    png += PngChunk("IDAT", std::string(40, '\0'));
    if (afterPixels) png += PngChunk("eXIf", tiff);
    return png + PngChunk("IEND", "");
}

// RIFF chunks start at even offsets: data of odd length gets a zero byte that its size does not
// count. The 31 bytes of VP8L below thus take 8 + 31 + 1 = 40.
std::string WebPChunk(const std::string& type, const std::string& data) {
    return type + Le32(static_cast<std::uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
// Bit 0x08 of the VP8X flags announces EXIF. With flags 0 the EXIF chunk is still written, so a
// test can tell whether the reader goes by the flag.
std::string WebP(const std::string& tiff, char flags = 0x08) {
    const std::string body = WebPChunk("VP8X", std::string(1, flags) + std::string(9, '\0')) +
                             WebPChunk("VP8L", std::string(31, '\x2F')) + WebPChunk("EXIF", tiff);
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size() + 4)) + "WEBP" + body;
}

// Unlike the chunks above, a box counts its own 8 bytes of size and type.
std::string Box(const std::string& type, const std::string& content) {
    return Be32(static_cast<std::uint32_t>(content.size() + 8)) + type + content;
}
// A HEIF file whose item 2 is the EXIF: in the file's mdat (iloc version 0), or in the
// meta box's idat (iloc version 1, construction method 1).
std::string Heif(const std::string& tiff, bool inIdat = false, const std::string& brand = "heic") {
    // The item begins with the distance from the end of this 4-byte field to the TIFF header: 6,
    // for "Exif\0\0".
    const std::string item = Be32(6) + std::string("Exif\0\0", 6) + tiff;
    const std::string ftyp = Box("ftyp", brand + Be32(0) + "mif1" + brand);
    const std::string hdlr = Box("hdlr", Be32(0) + Be32(0) + "pict" + std::string(13, '\0'));
    const std::string infe1 = Box("infe", std::string("\2\0\0\0", 4) + Be16(1) + Be16(0) + "hvc1" + '\0');
    const std::string infe2 = Box("infe", std::string("\2\0\0\0", 4) + Be16(2) + Be16(0) + "Exif" + '\0');
    const std::string iinf = Box("iinf", Be32(0) + Be16(2) + infe1 + infe2);
    const std::string pitm = Box("pitm", Be32(0) + Be16(1));
    // 0x44 declares offsets and lengths of 4 bytes each, and the zero after it a base offset of no
    // bytes. Version 1 has one field more than version 0, the construction method between the
    // item's number and the data reference.
    auto iloc = [&](std::uint32_t offset) {
        if (inIdat) {
            return Box("iloc", std::string("\1\0\0\0", 4) + "\x44" + '\0' + Be16(1) + Be16(2) + Be16(1) + Be16(0) +
                                   Be16(1) + Be32(offset) + Be32(static_cast<std::uint32_t>(item.size())));
        }
        return Box("iloc", Be32(0) + "\x44" + '\0' + Be16(1) + Be16(2) + Be16(0) + Be16(1) + Be32(offset) +
                               Be32(static_cast<std::uint32_t>(item.size())));
    };
    const std::string idat = inIdat ? Box("idat", item) : "";
    // Built with offset 0 only to learn its size: the real offset depends on the length of meta,
    // which contains it. As the field always takes 4 bytes, the second build has the same length.
    const std::string metaWithout = Box("meta", Be32(0) + hdlr + pitm + iinf + iloc(0) + idat);
    // The item lies at the start of mdat's content.
    const std::uint32_t at = static_cast<std::uint32_t>(ftyp.size() + metaWithout.size() + 8);
    // With construction method 1 the offset counts from the start of idat's content, so it stays
    // 0; otherwise it counts from the start of the file.
    const std::string meta = Box("meta", Be32(0) + hdlr + pitm + iinf + iloc(inIdat ? 0 : at) + idat);
    return ftyp + meta + Box("mdat", inIdat ? std::string(16, '\0') : item + std::string(16, '\0'));
}

// A writeTime of 0 stands for unknown and switches off the comparison with the file's age. The
// source reads from bytes, which must live until the call returns.
media::DateRead Read(const std::string& bytes, std::uint64_t writeTime = 0) {
    media::MemorySource source(bytes.data(), bytes.size());
    return media::ReadPhotoDate(source, writeTime);
}

// The offset is in minutes east of UTC: +09:00 is 540, -05:30 is -330. Without one, the flag is
// false and the minutes are 0.
PhotoDate At(int y, int mo, int d, int h, int mi, int s, std::optional<int> offset = std::nullopt) {
    PhotoDate date{y, mo, d, h, mi, s, offset.has_value(), offset.value_or(0)};
    return date;
}

// Windows file time of a UTC date.
std::uint64_t FileTime(int y, int mo, int d, int h = 0) {
    // File times count 100 ns steps from 1601, which lies 11644473600 seconds before 1970. The
    // start of 1970 thus gives 116444736000000000.
    return static_cast<std::uint64_t>(media::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + 11644473600LL) * 10000000;
}

constexpr int DateTime = 0x0132, Original = 0x9003, Digitized = 0x9004;
constexpr int OffsetTime = 0x9010, OffsetOriginal = 0x9011;

// The same block goes into each container, so a failure in one of them alone points to how that
// container is walked, and a failure in all of them to how the TIFF data is read.
TEST(PhotoDate, FoundInEveryContainerInBothByteOrders) {
    for (const bool little : {true, false}) {
        const std::string tiff = Tiff({{{Original, "2019:08:24 16:30:54"}, {OffsetOriginal, "+09:00"}}, little});
        const PhotoDate expected = At(2019, 8, 24, 16, 30, 54, 9 * 60);
        const std::vector<std::pair<const char*, std::string>> files = {
            {"jpeg", Jpeg(tiff)},
            {"png", Png(tiff)},
            {"webp", WebP(tiff)},
            {"heic", Heif(tiff)},
            {"heic, exif in idat", Heif(tiff, true)},
            {"avif", Heif(tiff, false, "avif")},
            {"tiff", tiff},
        };
        for (const auto& [name, bytes] : files) {
            const media::DateRead read = Read(bytes);
            ASSERT_TRUE(read.date) << name << (little ? " II" : " MM");
            EXPECT_EQ(*read.date, expected) << name << (little ? " II" : " MM");
        }
    }
}

TEST(PhotoDate, TakesTheFirstTagThatHoldsADateThatCanBe) {
    struct Case {
        const char* what;
        ExifTags tags;
        std::optional<PhotoDate> expected;
    };
    // Tags are tried in the order Original, Digitized, DateTime, and one that holds no possible
    // date passes to the next. The "201" case fills its entry to the last byte, so taking those 4
    // bytes for an offset would lead far outside the block.
    const std::vector<Case> cases = {
        {"original before the others",
         {{{Original, "2001:02:03 04:05:06"}, {Digitized, "2002:01:01 00:00:00"}, {DateTime, "2003:01:01 00:00:00"}}},
         At(2001, 2, 3, 4, 5, 6)},
        {"digitized without original", {{{Digitized, "2002:03:04 05:06:07"}, {DateTime, "2003:01:01 10:00:00"}}},
         At(2002, 3, 4, 5, 6, 7)},
        {"the file's date last", {{{DateTime, "2003:12:31 23:59:59"}, {OffsetTime, "-05:30"}}},
         At(2003, 12, 31, 23, 59, 59, -330)},
        {"no date at all", {{{0x010F, "Camera maker"}}}, std::nullopt},
        {"year 0 passes to the next", {{{Original, "0000:00:00 00:00:00"}, {Digitized, "2010:06:01 12:00:00"}}},
         At(2010, 6, 1, 12, 0, 0)},
        {"blank fields", {{{Original, "    :  :     :  :  "}}}, std::nullopt},
        {"a clock never set", {{{Original, "1970:01:01 00:00:12"}}}, std::nullopt},
        {"1970 later that day is a date", {{{Original, "1970:01:01 08:30:00"}}}, At(1970, 1, 1, 8, 30, 0)},
        {"31 April", {{{Original, "2020:04:31 10:00:00"}}}, std::nullopt},
        {"29 February of a leap year", {{{Original, "2024:02:29 10:00:00"}}}, At(2024, 2, 29, 10, 0, 0)},
        {"29 February of another year", {{{Original, "2023:02:29 10:00:00"}}}, std::nullopt},
        {"hour 24", {{{Original, "2020:01:01 24:00:00"}}}, std::nullopt},
        {"dashes and a date alone", {{{Original, "2015-07-04"}}}, At(2015, 7, 4, 0, 0, 0)},
        {"letters in it", {{{Original, "2O15:07:04 10:00:00"}}}, std::nullopt},
        {"an offset that cannot be is left out", {{{Original, "2015:07:04 10:00:00"}, {OffsetOriginal, "+15:00"}}},
         At(2015, 7, 4, 10, 0, 0)},
        {"short texts stand in the entry", {{{Original, "201"}, {DateTime, "2016:01:02 03:04:05"}}},
         At(2016, 1, 2, 3, 4, 5)},
    };
    for (const Case& c : cases) {
        for (const bool little : {true, false}) {
            ExifTags tags = c.tags;
            tags.little = little;
            const media::DateRead read = Read(Jpeg(Tiff(tags)));
            EXPECT_EQ(read.date.has_value(), c.expected.has_value()) << c.what;
            // Presence is checked without stopping the test, so the values may be compared only
            // when both are there.
            if (read.date && c.expected) {
                EXPECT_EQ(*read.date, *c.expected) << c.what;
            }
        }
    }
}

TEST(PhotoDate, ADateMoreThanADayAfterTheFileWasWrittenIsNone) {
    const std::string file = Jpeg(Tiff({{{Original, "2026:03:10 22:00:00"}, {DateTime, "2026:03:01 09:00:00"}}}));
    // Written the same day, or less than a day before (a camera's zone ahead of UTC): still
    // a date.
    EXPECT_EQ(Read(file, FileTime(2026, 3, 10)).date, At(2026, 3, 10, 22, 0, 0));
    // Written at 23:00 on 9 March, 23 hours before the date in the tag, and so still within the
    // day allowed.
    EXPECT_EQ(Read(file, FileTime(2026, 3, 9, 23)).date, At(2026, 3, 10, 22, 0, 0));
    // Written a week before: the original date is a clock set wrong; the next tag holds.
    EXPECT_EQ(Read(file, FileTime(2026, 3, 3)).date, At(2026, 3, 1, 9, 0, 0));
    // Both tags lie years after this write time, so there is no later tag left to fall back on.
    EXPECT_FALSE(Read(file, FileTime(2020, 1, 1)).date);
    // Unknown write time: nothing to compare.
    EXPECT_TRUE(Read(file, 0).date);
}

TEST(PhotoDate, DamagedTruncatedOrFarFilesGiveNoDateAndReadLittle) {
    const std::string tiff = Tiff({{{Original, "2019:08:24 16:30:54"}}, true});
    const std::string jpeg = Jpeg(tiff);
    // Cut at every length: never a date that is not there, never a read past the end.
    for (std::size_t n = 0; n < jpeg.size(); ++n) {
        // A cut before the end of the text must not give a date made of half of it, while a later
        // cut may still give the true one. Either outcome passes; only another date fails.
        const media::DateRead read = Read(jpeg.substr(0, n));
        if (read.date) {
            EXPECT_EQ(*read.date, At(2019, 8, 24, 16, 30, 54)) << n;
        }
    }
    for (const std::string& file : {Png(tiff), WebP(tiff), Heif(tiff)}) {
        for (std::size_t n = 0; n < file.size(); ++n) Read(file.substr(0, n));
    }
    // An EXIF block that says its directory is far beyond its end.
    std::string broken = tiff;
    // Byte 4 is the low byte of the first directory's offset in an II block: 8 becomes 240, in a
    // block of 64 bytes.
    broken[4] = '\xF0';
    EXPECT_FALSE(Read(Jpeg(broken)).date);
    // Where the formats say there is no EXIF, none is looked for.
    EXPECT_FALSE(Read(WebP(tiff, 0)).date);
    EXPECT_FALSE(Read(Png(tiff, true)).date);

    // A JPEG whose EXIF comes after 300 KB of other segments: past the bound.
    std::string segments;
    // The length counts its own 2 bytes, so 64998 of content make 65000, and 65002 with the
    // marker. Five such segments put 325010 bytes ahead of the EXIF.
    for (int i = 0; i < 5; ++i) segments += "\xFF\xE2" + Be16(65000) + std::string(64998, 'x');
    const media::DateRead far = Read(Jpeg(tiff, segments));
    EXPECT_FALSE(far.date);
    EXPECT_LE(far.bytesRead, media::MaxDateReadBytes);
}

TEST(PhotoDate, AJpegWithItsExifInFrontCostsAFewPagesOfReading) {
    // A camera's APP1 with a thumbnail of 60 KB after the directories.
    std::string tiff = Tiff({{{Original, "2019:08:24 16:30:54"}, {DateTime, "2019:08:24 16:30:54"}}, false});
    // Offsets count from the start of the block, so bytes added at its end move nothing. The 96
    // bytes of directories and texts grow to 60096, which still fits in one APP1 segment.
    tiff += std::string(60000, '\x11');
    std::string pixels(4 << 20, '\x22');
    const media::DateRead read = Read(Jpeg(tiff) + pixels);
    ASSERT_TRUE(read.date);
    // The file is over 4 MB, so this bound holds only if the reader stops at the EXIF segment and
    // leaves the pixels alone.
    EXPECT_LE(read.bytesRead, 64u * 1024);
}

// Files whose dates exiftool wrote, as a camera's software would (DateFixtures.cmake):
// name-II.ext and name-MM.ext for each container.
TEST(PhotoDate, ReadsWhatExiftoolWrites) {
    for (const char* name : {"dated.jpg", "dated.png", "dated.webp"}) {
        for (const char* order : {"II", "MM"}) {
            // The byte order stands in front of the name, as in II-dated.jpg; the fixtures must be
            // written under these names.
            std::string file = std::string(DATE_FIXTURE_DIR) + "/" + order + "-" + name;
            std::ifstream in(file, std::ios::binary);
            ASSERT_TRUE(in) << file;
            // The parentheses around the first iterator keep this from being parsed as the
            // declaration of a function.
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const media::DateRead read = Read(bytes);
            ASSERT_TRUE(read.date) << file;
            EXPECT_EQ(*read.date, At(2021, 5, 17, 7, 45, 30, 2 * 60)) << file;
        }
    }
}

}  // namespace
