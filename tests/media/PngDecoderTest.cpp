// The PNG decoder, through the programs' decoders: against ImageMagick's decode of the
// fixtures the build writes (every colour type and bit depth, plain and interlaced, at
// full size exactly and smaller through the box scaler), and against files of its own for
// what ImageMagick does not write or would read otherwise: transparent colours of grey and
// RGB pictures, gamma, damaged chunks, files cut short, files made to cost memory or work
// (refused or bounded, as the decoder's counters tell), cancels and read errors.
#include "media/PngDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

#include "MediaTesting.h"
#include "media/PictureDecoders.h"
#include "tests/support/PictureBytes.h"

namespace {

using media::Failure;
using mediatest::DecodeBytes;
using mediatest::Picture;

// --- PNG files of the test's own ---

std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A chunk with its length and checksum; damaged: the checksum does not match.
std::string Chunk(const std::string& type, const std::string& data, bool damaged = false) {
    const std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    if (damaged) crc ^= 1;
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(static_cast<std::uint32_t>(crc));
}

std::string Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced = false) {
    return Chunk("IHDR", Be32(width) + Be32(height) + static_cast<char>(depth) + static_cast<char>(colourType) +
                             std::string(2, '\0') + static_cast<char>(interlaced ? 1 : 0));
}

// count bytes of value as a zlib stream of one fixed-Huffman block: the byte, then
// matches of 258 bytes at distance 1 (13 bits each), the rest as literals. Made by hand,
// since zlib takes seconds to find those matches in a run of many megabytes.
std::string DeflateRun(unsigned char value, std::size_t count) {
    std::string out = "\x78\x01";
    std::uint32_t bits = 0;
    int used = 0;
    auto put = [&](std::uint32_t v, int n) {  // n bits, least significant first
        bits |= v << used;
        for (used += n; used >= 8; used -= 8, bits >>= 8) out += static_cast<char>(bits & 0xFF);
    };
    auto code = [&](std::uint32_t c, int n) {  // a Huffman code, most significant bit first
        for (int i = n - 1; i >= 0; --i) put((c >> i) & 1, 1);
    };
    auto literal = [&] { value < 144 ? code(0x30 + value, 8) : code(0x190 + value - 144, 9); };
    put(1, 1);  // the last block
    put(1, 2);  // fixed Huffman codes
    literal();
    std::size_t left = count - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8);  // length 258 (symbol 285)
        code(0, 5);     // distance 1
    }
    for (; left > 0; --left) literal();
    code(0, 7);  // end of block
    if (used > 0) put(0, 8 - used);
    // The Adler-32 of the run, a megabyte at a time.
    const std::string piece(1u << 20, static_cast<char>(value));
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t done = 0; done < count; done += piece.size())
        adler = adler32(adler, reinterpret_cast<const Bytef*>(piece.data()),
                        static_cast<uInt>(std::min(piece.size(), count - done)));
    return out + Be32(static_cast<std::uint32_t>(adler));
}

std::string Deflate(const std::string& bytes, int level = 6) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), level);
    out.resize(size);
    return out;
}

// The scanlines of rows of packed samples, each after filter type 0 (none).
std::string Scanlines(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) out += '\0' + row;
    return out;
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";
const std::string kEnd = Chunk("IEND", "");

std::string Png(const std::vector<std::string>& chunks) {
    std::string out = kSignature;
    for (const std::string& c : chunks) out += c;
    return out;
}

// An 8-bit RGB picture of width x height and its rows: red rises across, green down,
// blue falls across.
struct Rgb {
    Picture picture;
    std::vector<std::string> rows;
};
Rgb RgbPicture(int width, int height) {
    Rgb rgb{Picture{width, height, {}}, {}};
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const unsigned r = x * 255 / std::max(width - 1, 1), g = y * 255 / std::max(height - 1, 1), b = 255 - r;
            row += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
            rgb.picture.pixels.push_back((r << 16) | (g << 8) | b);
        }
        rgb.rows.push_back(row);
    }
    return rgb;
}

// --- Fixtures written by ImageMagick ---

struct Fixture {
    const char* name;
    int depth, colourType;
    bool transparency;  // a tRNS chunk
};

const Fixture kFixtures[] = {
    {"grey1", 1, 0, false},         {"grey2", 2, 0, false},         {"grey4", 4, 0, false},
    {"grey8", 8, 0, false},         {"grey16", 16, 0, false},       {"rgb8", 8, 2, false},
    {"rgb16", 16, 2, false},        {"palette4", 4, 3, false},      {"palette8", 8, 3, false},
    {"palette8-trns", 8, 3, true},  {"grey-alpha8", 8, 4, false},   {"grey-alpha16", 16, 4, false},
    {"rgba8", 8, 6, false},         {"rgba16", 16, 6, false},
};

bool HasChunk(const std::string& png, const char* type) {
    for (std::size_t at = 8; at + 8 <= png.size();) {
        if (png.compare(at + 4, 4, type) == 0) return true;
        at += 12 + ((static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
                    (static_cast<unsigned char>(png[at + 1]) << 16) | (static_cast<unsigned char>(png[at + 2]) << 8) |
                    static_cast<unsigned char>(png[at + 3]));
    }
    return false;
}

TEST(PngDecoder, DecodesEveryColourTypeAndDepthAsImageMagickDoes) {
    for (const Fixture& f : kFixtures) {
        for (const bool interlaced : {false, true}) {
            const std::string name = std::string(f.name) + (interlaced ? "-interlaced" : "");
            SCOPED_TRACE(name);
            const std::string png = mediatest::ReadFile(std::string(PNG_FIXTURE_DIR) + "/" + name + ".png");
            Picture reference;
            ASSERT_TRUE(mediatest::ReadPam(std::string(PNG_FIXTURE_DIR) + "-decoded/" + name + ".pam", reference));
            // The file is of the kind it is named after.
            ASSERT_GE(png.size(), 29u);
            EXPECT_EQ(png[24], f.depth);
            EXPECT_EQ(png[25], f.colourType);
            EXPECT_EQ(png[28], interlaced ? 1 : 0);
            EXPECT_EQ(HasChunk(png, "tRNS"), f.transparency);

            int width = 0, height = 0;
            ASSERT_EQ(mediatest::ReadSize(png, width, height), Failure::None);
            EXPECT_EQ(width, reference.width);
            EXPECT_EQ(height, reference.height);
            const auto full = DecodeBytes(png, reference.width, reference.height);
            ASSERT_EQ(full.failure, Failure::None);
            EXPECT_TRUE(mediatest::Same(full, reference)) << "at full size";
            // Smaller: the box scaler's reduction of the reference; an interlaced picture's
            // passes are summed in another order, which may round one step apart.
            for (const auto& size : {std::pair<int, int>{23, 15}, std::pair<int, int>{50, 33}}) {
                const auto small = DecodeBytes(png, size.first, size.second);
                ASSERT_EQ(small.failure, Failure::None);
                EXPECT_TRUE(mediatest::Same(small, mediatest::Scaled(reference, size.first, size.second),
                                              interlaced ? 1 : 0))
                    << "at " << size.first << "x" << size.second;
            }
        }
    }
}

// --- Files of the test's own ---

// Grey and RGB pictures name one colour transparent: that colour is black, whatever the
// bit depth, and a colour that differs only in the low bits of 16 is not it.
TEST(PngDecoder, TheTransparentColourOfAGreyOrRgbPictureIsBlack) {
    struct Case {
        const char* name;
        int depth, colourType;
        std::string key;                  // the tRNS chunk's data
        std::vector<std::string> rows;    // one row of samples
        std::vector<std::uint32_t> expected;
    } cases[] = {
        // 2-bit grey 0, 1, 2, 3 (0, 85, 170, 255), 1 transparent.
        {"grey2", 2, 0, std::string("\0\1", 2), {std::string(1, '\x1B')}, {0x000000, 0x000000, 0xAAAAAA, 0xFFFFFF}},
        {"grey8", 8, 0, std::string("\0\xC8", 2), {"\x10\xC8\xC9"}, {0x101010, 0x000000, 0xC9C9C9}},
        // 0x1234 and 0x1235 both round to 18 at 8 bits; only the first is the key.
        {"grey16", 16, 0, std::string("\x12\x34", 2), {std::string("\x12\x34\x12\x35", 4)}, {0x000000, 0x121212}},
        {"rgb8", 8, 2, std::string("\0\x0A\0\x14\0\x1E", 6), {std::string("\x0A\x14\x1E\x0A\x14\x1F", 6)},
         {0x000000, 0x0A141F}},
        {"rgb16", 16, 2, std::string("\x0A\x00\x14\x00\x1E\x00", 6),
         {std::string("\x0A\x00\x14\x00\x1E\x00\x0A\x00\x14\x00\x1E\x01", 12)}, {0x000000, 0x0A141E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = static_cast<int>(c.expected.size());
        const std::string png = Png({Ihdr(width, 1, c.depth, c.colourType), Chunk("tRNS", c.key),
                                     Chunk("IDAT", Deflate(Scanlines(c.rows))), kEnd});
        const auto decoded = DecodeBytes(png, width, 1);
        ASSERT_EQ(decoded.failure, Failure::None);
        EXPECT_TRUE(mediatest::Same(decoded, Picture{width, 1, c.expected}));
    }
}

// gAMA is applied for a display of gamma 2.2 as browsers do: alone, and only when it
// changes values by 5% or more; a picture that says it is sRGB or carries a colour
// profile is shown as stored.
TEST(PngDecoder, GammaIsAppliedAsBrowsersApplyIt) {
    const Rgb rgb = RgbPicture(64, 8);
    auto gama = [](std::uint32_t value) { return Chunk("gAMA", Be32(value)); };
    const std::string srgb = Chunk("sRGB", std::string(1, '\0'));
    const std::string profile = Chunk("iCCP", std::string("Profile\0\0", 9) + Deflate(std::string(600, 'p')));
    struct Case {
        const char* name;
        std::vector<std::string> chunks;  // between IHDR and IDAT
        std::uint32_t applied;            // the gAMA value applied, 0 for none
    } cases[] = {
        {"no gamma chunk", {}, 0},
        {"gamma 1.0 alone", {gama(100000)}, 100000},
        {"gamma 0.5 alone", {gama(50000)}, 50000},
        {"gamma 1/2.2", {gama(45455)}, 0},
        {"gamma 1/2.3, within 5% of 1/2.2", {gama(43478)}, 0},
        {"gamma 1.0 with sRGB", {srgb, gama(100000)}, 0},
        {"gamma 1.0 with a colour profile", {profile, gama(100000)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> chunks{Ihdr(64, 8, 8, 2)};
        chunks.insert(chunks.end(), c.chunks.begin(), c.chunks.end());
        chunks.push_back(Chunk("IDAT", Deflate(Scanlines(rgb.rows))));
        chunks.push_back(kEnd);
        Picture expected = rgb.picture;
        if (c.applied) {
            const double exponent = 1 / (c.applied / 100000.0 * 2.2);
            for (std::uint32_t& p : expected.pixels) {
                std::uint32_t out = 0;
                for (int shift : {0, 8, 16}) {
                    const double v = ((p >> shift) & 0xFF) / 255.0;
                    out |= static_cast<std::uint32_t>(std::floor(std::pow(v, exponent) * 255 + 0.5)) << shift;
                }
                p = out;
            }
        }
        const auto decoded = DecodeBytes(Png(chunks), 64, 8);
        ASSERT_EQ(decoded.failure, Failure::None);
        EXPECT_TRUE(mediatest::Same(decoded, expected));
    }
}

// A damaged ancillary chunk is passed over as if it were not there; a damaged critical
// chunk is damage.
TEST(PngDecoder, ADamagedAncillaryChunkIsPassedOver) {
    const Rgb rgb = RgbPicture(64, 8);
    const std::string idat = Chunk("IDAT", Deflate(Scanlines(rgb.rows)));
    struct Case {
        const char* name;
        std::string chunk;  // between IHDR and IDAT
    } cases[] = {
        {"gamma chunk with a wrong checksum", Chunk("gAMA", Be32(100000), true)},
        {"gamma chunk of a wrong length", Chunk("gAMA", Be32(100000) + "x")},
        {"gamma chunk of zero", Chunk("gAMA", Be32(0))},
        {"sRGB chunk of a wrong length", Chunk("sRGB", "ab")},
        {"text chunk with a wrong checksum", Chunk("tEXt", std::string("Title\0A picture", 15), true)},
        {"chunk of another program with a wrong checksum", Chunk("prVt", "data", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = DecodeBytes(Png({Ihdr(64, 8, 8, 2), c.chunk, idat, kEnd}), 64, 8);
        ASSERT_EQ(decoded.failure, Failure::None);
        EXPECT_TRUE(mediatest::Same(decoded, rgb.picture));
    }

    const std::string palette = Chunk("PLTE", "\xFF\0\0\0\xFF\0", true);
    EXPECT_EQ(DecodeBytes(Png({Ihdr(2, 1, 8, 3), palette, Chunk("IDAT", Deflate(Scanlines({"\0\1"}))), kEnd}), 2, 1)
                  .failure,
              Failure::Damaged);
    const std::string header = Ihdr(64, 8, 8, 2);
    EXPECT_EQ(DecodeBytes(Png({Chunk("IHDR", header.substr(8, 13), true), idat, kEnd}), 64, 8).failure,
              Failure::Damaged)
        << "header with a wrong checksum";
}

// A file cut short shows the rows it holds and the rest black; one cut before its first
// row is damaged.
TEST(PngDecoder, AFileCutShortShowsItsRowsAndTheRestBlack) {
    // 200 x 100, stored without compression (60 KB of image data), cut in the middle of it:
    // libspng reads the data 8 KB at a time and stops at the piece the file cuts short.
    const Rgb rgb = RgbPicture(200, 100);
    const std::string png = Png({Ihdr(200, 100, 8, 2), Chunk("IDAT", Deflate(Scanlines(rgb.rows), 0)), kEnd});
    const std::size_t imageData = kSignature.size() + 25 + 8;  // where the image data begins
    const auto decoded = DecodeBytes(png.substr(0, imageData + 30000), 200, 100);
    ASSERT_EQ(decoded.failure, Failure::None);
    const int rows = decoded.counters.rowsDecoded;
    EXPECT_GT(rows, 20);
    EXPECT_LT(rows, 50);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(decoded.At(x, y), y < rows ? rgb.picture.At(x, y) : 0u) << "at (" << x << ", " << y << ")";

    for (const std::size_t keep : {imageData - 10, imageData + 100, kSignature.size() + 25}) {
        SCOPED_TRACE(keep);
        EXPECT_EQ(DecodeBytes(png.substr(0, keep), 200, 100).failure, Failure::Damaged);
    }
}

// Adam7: where each pass starts, how far apart its pixels lie, and the block each of its
// pixels covers in a browser's picture until the later passes come.
const int kX0[] = {0, 4, 0, 2, 0, 1, 0}, kDx[] = {8, 8, 4, 4, 2, 2, 1};
const int kY0[] = {0, 0, 4, 0, 2, 0, 1}, kDy[] = {8, 8, 8, 4, 4, 2, 2};
const int kBlockW[] = {8, 4, 4, 2, 2, 1, 1}, kBlockH[] = {8, 8, 4, 4, 2, 2, 1};

// The scanlines of an interlaced 8-bit RGB picture: each pass's rows of its pixels, each
// after filter type 0. A pass without pixels has no rows.
std::string InterlacedScanlines(const Rgb& rgb) {
    std::string out;
    const int width = rgb.picture.width, height = rgb.picture.height;
    for (int p = 0; p < 7; ++p) {
        if (kX0[p] >= width) continue;
        for (int y = kY0[p]; y < height; y += kDy[p]) {
            out += '\0';
            for (int x = kX0[p]; x < width; x += kDx[p]) out += rgb.rows[y].substr(3 * x, 3);
        }
    }
    return out;
}

// What a browser shows of an interlaced picture whose first rows, in the file's order,
// came: on black, each pass's pixels paint their blocks over what the passes before
// painted.
Picture AsBrowsersShow(const Picture& full, int rows) {
    Picture shown{full.width, full.height, std::vector<std::uint32_t>(full.pixels.size(), 0)};
    for (int p = 0; p < 7 && rows > 0; ++p) {
        if (kX0[p] >= full.width) continue;
        for (int y = kY0[p]; y < full.height && rows > 0; y += kDy[p], --rows)
            for (int x = kX0[p]; x < full.width; x += kDx[p])
                for (int by = y; by < std::min(y + kBlockH[p], full.height); ++by)
                    for (int bx = x; bx < std::min(x + kBlockW[p], full.width); ++bx)
                        shown.pixels[static_cast<std::size_t>(by) * full.width + bx] = full.At(x, y);
    }
    return shown;
}

// An interlaced file cut short shows its passes as browsers do: the pixels of the passes
// it did not give repeat those of the passes it did, block by block, rather than leaving
// every other row (or more) black; at a smaller size the same, through the box scaler.
TEST(PngDecoder, AnInterlacedFileCutShortShowsItsPassesAsBrowsersDo) {
    const Rgb rgb = RgbPicture(512, 384);
    // Stored without compression, so that a cut falls where its share of the data says
    // (libspng loses the last piece it reads, up to 16 KB, before a cut).
    // A chunk of another program before the image data, passed over (and counted) once.
    const std::string png = Png({Ihdr(512, 384, 8, 2, true), Chunk("prVt", "data"),
                                 Chunk("IDAT", Deflate(InterlacedScanlines(rgb), 0)), kEnd});
    const std::size_t imageData = kSignature.size() + 25 + 16 + 8;
    const int passRows[] = {48, 48, 48, 96, 96, 192, 192};
    auto rowsBefore = [&](int pass) {
        int rows = 0;
        for (int p = 0; p < pass; ++p) rows += passRows[p];
        return rows;
    };
    struct Case {
        const char* name;
        double kept;  // of the image data: the passes hold 1/64, 1/64, 1/32, 1/16, 1/8, 1/4 and 1/2 of it
        int pass;     // where the cut falls, from 0
    } cases[] = {
        {"cut in the fourth pass", 0.11, 3},
        {"cut in the sixth pass", 0.45, 5},
        {"cut in the last pass", 0.85, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = png.substr(0, imageData + static_cast<std::size_t>(c.kept * (png.size() - imageData)));
        const auto decoded = DecodeBytes(cut, 512, 384);
        ASSERT_EQ(decoded.failure, Failure::None);
        const int rows = decoded.counters.rowsDecoded;
        EXPECT_GT(rows, rowsBefore(c.pass));
        EXPECT_LT(rows, rowsBefore(c.pass + 1));
        const Picture expected = AsBrowsersShow(rgb.picture, rows);
        EXPECT_TRUE(mediatest::Same(decoded, expected));
        EXPECT_GT(decoded.counters.rowsDecodedAgain, 0);
        EXPECT_EQ(decoded.counters.chunksPassedOver, 1);
        const auto small = DecodeBytes(cut, 200, 150);
        ASSERT_EQ(small.failure, Failure::None);
        EXPECT_TRUE(mediatest::Same(small, mediatest::Scaled(expected, 200, 150), 1));
    }
    // Whole, the passes decode once.
    const auto whole = DecodeBytes(png, 512, 384);
    EXPECT_TRUE(mediatest::Same(whole, rgb.picture));
    EXPECT_EQ(whole.counters.rowsDecoded, rowsBefore(7));
    EXPECT_EQ(whole.counters.rowsDecodedAgain, 0);
}

std::string RepeatedChunk(const std::string& chunk, std::size_t count) {
    std::string out;
    out.reserve(chunk.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += chunk;
    return out;
}

// Files made to cost memory or work: refused by their header, or decoded within bounds
// that the counters show (the chunks passed over unread, the bytes fetched from the file,
// the rows decoded).
TEST(PngDecoder, FilesMadeToCostMemoryOrWorkAreRefusedOrBounded) {
    const Rgb rgb = RgbPicture(16, 4);
    const std::string ihdr = Ihdr(16, 4, 8, 2);
    const std::string idat = Chunk("IDAT", Deflate(Scanlines(rgb.rows)));
    struct Case {
        const char* name;
        std::string png;
        Failure failure;
        std::function<void(const media::DecodeCounters&, std::size_t fileSize)> bounded;
    };
    const std::vector<Case> cases = {
        {"huge sizes in a tiny file", Png({Ihdr(1000000, 1000000, 8, 2), idat, kEnd}), Failure::TooLarge, nullptr},
        {"the largest sizes", Png({Ihdr(0x7FFFFFFF, 0x7FFFFFFF, 1, 0), idat, kEnd}), Failure::TooLarge, nullptr},
        {"rows wider than 4 MB", Png({Ihdr(1100000, 1, 8, 6), idat, kEnd}), Failure::TooLarge, nullptr},
        {"one pixel wide and a hundred million high", Png({Ihdr(1, 100000000, 8, 6), idat, kEnd}),
         Failure::TooLarge, nullptr},
        // A text chunk that claims 2 GB in a file of a few dozen bytes: passed over, the file
        // ends before its image data.
        {"a text chunk of 2 GB claimed", Png({ihdr, Be32(0x7FFFFFF0) + "tEXt" + "Comment"}), Failure::Damaged,
         [](const media::DecodeCounters& c, std::size_t size) {
             EXPECT_EQ(c.chunksPassedOver, 1);
             EXPECT_LE(c.bytesRead, size);
         }},
        // 8 MB of text: passed over unread.
        {"a text chunk of 8 MB",
         Png({ihdr, Chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(8u << 20, 't')), idat, kEnd}),
         Failure::None,
         [](const media::DecodeCounters& c, std::size_t) {
             EXPECT_EQ(c.chunksPassedOver, 1);
             EXPECT_LT(c.bytesRead, 1u << 20);
         }},
        // 200 MB of text deflated to some 1.2 MB: never inflated; a colour profile of the
        // same: inflated no further than the profile's limit of 4 MB.
        {"compressed text of 200 MB",
         Png({ihdr, Chunk("zTXt", std::string("Comment\0\0", 9) + DeflateRun('z', 200u << 20)),
              Chunk("iCCP", std::string("Profile\0\0", 9) + DeflateRun('p', 200u << 20)), idat, kEnd}),
         Failure::None,
         [](const media::DecodeCounters& c, std::size_t size) {
             EXPECT_EQ(c.chunksPassedOver, 1);
             EXPECT_LE(c.bytesRead, size);
         }},
        // A million empty chunks of another program before the image data: each costs its
        // header, read once.
        {"a million tiny chunks", Png({ihdr, RepeatedChunk(Chunk("prVt", ""), 1000000), idat, kEnd}),
         Failure::None,
         [](const media::DecodeCounters& c, std::size_t size) {
             EXPECT_EQ(c.chunksPassedOver, 1000000);
             EXPECT_LE(c.bytesRead, size);
         }},
        // A million tiny text chunks, which libspng would keep.
        {"a million tiny text chunks", Png({ihdr, RepeatedChunk(Chunk("tEXt", std::string("a\0b", 3)), 1000000), idat, kEnd}),
         Failure::None,
         [](const media::DecodeCounters& c, std::size_t) { EXPECT_EQ(c.chunksPassedOver, 1000000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        const Failure header = mediatest::ReadSize(c.png, width, height);
        const auto decoded = DecodeBytes(c.png, 16, 4);
        const Failure failure = decoded.failure;
        EXPECT_EQ(failure, c.failure);
        if (c.failure == Failure::TooLarge) {
            // Refused by the header alone.
            EXPECT_EQ(header, Failure::TooLarge);
            EXPECT_EQ(decoded.counters.rowsDecoded, 0);
            EXPECT_EQ(decoded.counters.bytesRead, 0u);
        }
        if (c.bounded) c.bounded(decoded.counters, c.png.size());
        if (failure == Failure::None) {
            EXPECT_TRUE(mediatest::Same(decoded, rgb.picture));
        }
    }
}

// Within the limits, the rows a decode takes are the picture's own: a picture one pixel
// wide and 200 000 high, plain and interlaced.
TEST(PngDecoder, ATallNarrowPictureDecodesRowByRow) {
    const int height = 200000;
    std::vector<std::string> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = std::string(1, static_cast<char>(y < height / 2 ? 0x40 : 0xC0));
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        // Interlaced, a picture one pixel wide has no pixels in passes 2, 4 and 6: its rows
        // come in the other four, once each.
        std::string scanlines;
        if (!interlaced) {
            scanlines = Scanlines(rows);
        } else {
            const int y0[] = {0, 4, 2, 1}, dy[] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = y0[p]; y < height; y += dy[p]) scanlines += '\0' + rows[y];
        }
        const std::string png = Png({Ihdr(1, height, 8, 0, interlaced), Chunk("IDAT", Deflate(scanlines)), kEnd});
        const auto decoded = DecodeBytes(png, 1, 100);
        ASSERT_EQ(decoded.failure, Failure::None);
        EXPECT_EQ(decoded.counters.rowsDecoded, height);
        EXPECT_EQ(decoded.At(0, 0), 0x404040u);
        EXPECT_EQ(decoded.At(0, 99), 0xC0C0C0u);
    }
}

// The header is refused one row past the largest cost allowed.
TEST(PngDecoder, PicturesUpToTheCostLimitAreTaken) {
    // 8-bit RGBA, 8192 wide.
    const std::uint64_t rowCost = media::PngDecodeCost(8192, 1, 6, 8, false);
    const auto rows = static_cast<std::uint32_t>(media::kPngMaxDecodeCost / rowCost);
    int width = 0, height = 0;
    EXPECT_EQ(mediatest::ReadSize(Png({Ihdr(8192, rows, 8, 6), kEnd}), width, height), Failure::None);
    EXPECT_EQ(height, static_cast<int>(rows));
    EXPECT_EQ(mediatest::ReadSize(Png({Ihdr(8192, rows + 1, 8, 6), kEnd}), width, height), Failure::TooLarge);
}

TEST(PngDecoder, ACancelOrAReadErrorStopsTheDecode) {
    const Rgb rgb = RgbPicture(400, 100);
    // Stored (120 KB), so that the image data takes several reads.
    const std::string png = Png({Ihdr(400, 100, 8, 2), Chunk("IDAT", Deflate(Scanlines(rgb.rows), 0)), kEnd});
    const std::atomic<bool> cancel{true};
    const auto cancelled = DecodeBytes(png, 100, 50, &cancel);
    EXPECT_EQ(cancelled.failure, Failure::Cancelled);
    EXPECT_EQ(cancelled.counters.rowsDecoded, 0);

    // A read error past the first 64 KB the decoder fetches, in the middle of the rows:
    // the file cannot be read, whatever rows came before it.
    mediatest::FailingSource failing(png, 64 * 1024);
    const auto failed = mediatest::Decode(failing, 100, 50);
    EXPECT_EQ(failed.failure, Failure::CannotRead);
    EXPECT_GT(failed.counters.rowsDecoded, 20);
    EXPECT_LT(failed.counters.rowsDecoded, 60);
    mediatest::FailingSource failingAtOnce(png, 0);
    EXPECT_EQ(mediatest::Decode(failingAtOnce, 100, 50).failure, Failure::CannotRead);
}

// Rows that each suit another filter, as the fixture writers' deflated PNG chooses them
// (tests/support/PictureBytes.h): none (transparent), up (a copy), sub (a ramp), average
// (each pixel between its left and the one above) and Paeth (stripes going on beside a
// run of one colour). The file holds all five, and the decode gives every pixel back.
TEST(PngDecoder, RowsOfEveryFilterDecodeExactly) {
    const int width = 64;
    std::vector<std::uint32_t> rgb[8];
    std::uint32_t seed = 7;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) & 0xFFFFFFu;
    };
    const auto channels = [](std::uint32_t a, std::uint32_t b, auto f) {
        std::uint32_t v = 0;
        for (int shift : {0, 8, 16}) v |= (f((a >> shift) & 0xFF, (b >> shift) & 0xFF) & 0xFF) << shift;
        return v;
    };
    for (auto& row : rgb) row.resize(width);
    for (int x = 0; x < width; ++x) {
        rgb[1][x] = noise();
        rgb[2][x] = rgb[1][x];
        rgb[3][x] = 0x010101u * ((3 * x) & 0xFF);
        rgb[4][x] = noise();
        rgb[5][x] = channels(x > 0 ? rgb[5][x - 1] : 0, rgb[4][x], [](std::uint32_t l, std::uint32_t u) { return (l + u) / 2; });
        rgb[6][x] = (x / 8) % 2 ? 0x141414u : 0x0A0A0Au;
        rgb[7][x] = x < 36 ? rgb[6][x] : 0xC8C8C8u;
    }
    std::vector<std::uint32_t> argb, expected;
    for (int y = 0; y < 8; ++y)
        for (std::uint32_t p : rgb[y]) {
            argb.push_back(y == 0 ? 0u : 0xFF000000u | p);  // row 0 transparent black
            expected.push_back(y == 0 ? 0u : p);
        }
    const std::string png = testsupport::EncodeDeflatedPng(width, 8, argb);
    ASSERT_FALSE(png.empty());

    std::string data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (static_cast<std::uint8_t>(png[at]) << 24) | (static_cast<std::uint8_t>(png[at + 1]) << 16) |
                                   (static_cast<std::uint8_t>(png[at + 2]) << 8) | static_cast<std::uint8_t>(png[at + 3]);
        if (png.compare(at + 4, 4, "IDAT") == 0) data += png.substr(at + 8, length);
        at += 12 + length;
    }
    std::string raw(8 * (1 + 4 * width), '\0');
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&raw[0]), &rawSize, reinterpret_cast<const Bytef*>(data.data()),
                         static_cast<uLong>(data.size())),
              Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    std::vector<int> filters;
    for (int y = 0; y < 8; ++y) filters.push_back(raw[static_cast<std::size_t>(y) * (1 + 4 * width)]);
    for (int filter = 0; filter < 5; ++filter)
        EXPECT_NE(std::find(filters.begin(), filters.end(), filter), filters.end()) << "filter " << filter;

    const auto decoded = DecodeBytes(png, width, 8);
    ASSERT_EQ(decoded.failure, Failure::None);
    EXPECT_TRUE(mediatest::Same(decoded, Picture{width, 8, expected}));
}

}  // namespace
