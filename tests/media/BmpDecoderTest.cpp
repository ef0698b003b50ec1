// The BMP reader, through the program's decoders: against ImageMagick's decode of the
// fixtures the build writes, and against pictures of its own for the variants ImageMagick
// cannot write; broken files refused with their reason; files made to cost work, bounded
// as the decoder's counters tell. Each picture is compared at its full size exactly and at
// a smaller size with the box scaler's reduction of the reference.
#include "media/BmpDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MediaTesting.h"
#include "media/PictureDecoders.h"

namespace {

using media::Failure;

using mediatest::CancellingSource;
using mediatest::Decode;
using mediatest::DecodeBytes;
using mediatest::FailingSource;
using mediatest::Picture;
using mediatest::ReadFile;
using mediatest::RepeatingSource;
using mediatest::Same;
using mediatest::Scaled;

Picture Make(int width, int height, const std::function<std::uint32_t(int x, int y)>& colour) {
    Picture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.pixels[static_cast<std::size_t>(y) * width + x] = colour(x, y);
    return p;
}

Failure ReadHeader(const std::string& bytes, media::PictureHeader& header) {
    media::MemorySource source(bytes.data(), bytes.size());
    return media::PictureDecoders().ReadHeader(source, header);
}

// The header gives the picture's size, and the decode gives it at that size and smaller.
void ExpectDecodes(const std::string& bytes, const Picture& expected) {
    media::PictureHeader header;
    ASSERT_EQ(ReadHeader(bytes, header), Failure::None);
    EXPECT_EQ(header.format, media::PictureFormat::Bmp);
    EXPECT_EQ(header.width, expected.width);
    EXPECT_EQ(header.height, expected.height);
    const auto full = DecodeBytes(bytes, expected.width, expected.height);
    ASSERT_EQ(full.failure, Failure::None);
    EXPECT_TRUE(Same(full, expected)) << "at full size";
    const int w = (expected.width + 2) / 3, h = (expected.height + 2) / 3;
    const auto small = DecodeBytes(bytes, w, h);
    ASSERT_EQ(small.failure, Failure::None);
    EXPECT_TRUE(Same(small, Scaled(expected, w, h))) << "at " << w << "x" << h;
}

// --- Fixtures written by ImageMagick ---

// ImageMagick's decode, as 8-bit RGB and alpha (opaque when it has none).
struct Reference {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

bool ReadPam(const std::string& path, Reference& out) {
    const std::string pam = ReadFile(path);
    const std::size_t end = pam.find("ENDHDR\n");
    if (pam.compare(0, 3, "P7\n") != 0 || end == std::string::npos) return false;
    int depth = 0, maxval = 0;
    std::sscanf(pam.c_str() + pam.find("WIDTH"), "WIDTH %d", &out.width);
    std::sscanf(pam.c_str() + pam.find("HEIGHT"), "HEIGHT %d", &out.height);
    std::sscanf(pam.c_str() + pam.find("DEPTH"), "DEPTH %d", &depth);
    std::sscanf(pam.c_str() + pam.find("MAXVAL"), "MAXVAL %d", &maxval);
    const std::size_t count = static_cast<std::size_t>(out.width) * out.height;
    if (maxval != 255 || (depth != 3 && depth != 4) || pam.size() != end + 7 + count * depth) return false;
    out.rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            out.rgba[i * 4 + c] = c < depth ? static_cast<std::uint8_t>(pam[end + 7 + i * depth + c]) : 255;
    return true;
}

// An n-bit field's value v shown in 8 bits: the nearest step of v * 255 / (2^n - 1).
std::uint32_t Scale(std::uint32_t v, int bits) {
    const double max = std::ldexp(1.0, bits) - 1;
    return bits == 0 ? 0 : static_cast<std::uint32_t>(std::lround(v * 255.0 / max));
}

// The colour over black.
std::uint32_t OverBlack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    auto times = [a](std::uint32_t c) { return static_cast<std::uint32_t>(std::lround(c * a / 255.0)); };
    return (times(r) << 16) | (times(g) << 8) | times(b);
}

TEST(BmpDecoder, DecodesWhatImageMagickWrites) {
    // ImageMagick widens an n-bit field by repeating its bits, which can be one step off
    // the nearest; its top n bits are the field itself. fourthByte: alpha, or to be
    // ignored (plain 32-bit pixels).
    enum class Fourth { None, Alpha, Ignored };
    struct Case {
        const char* name;
        int bits[4];  // red, green, blue, alpha field widths
        Fourth fourth;
    } cases[] = {
        {"rgb24", {8, 8, 8, 8}, Fourth::None},        {"rgb24-v5", {8, 8, 8, 8}, Fourth::None},
        {"rgb24-core", {8, 8, 8, 8}, Fourth::None},   {"pal8", {8, 8, 8, 8}, Fourth::None},
        {"pal8-v5", {8, 8, 8, 8}, Fourth::None},      {"pal8-core", {8, 8, 8, 8}, Fourth::None},
        {"gray8", {8, 8, 8, 8}, Fourth::None},        {"pal4", {8, 8, 8, 8}, Fourth::None},
        {"pal4-core", {8, 8, 8, 8}, Fourth::None},    {"pal1", {8, 8, 8, 8}, Fourth::None},
        {"pal1-core", {8, 8, 8, 8}, Fourth::None},    {"rle8", {8, 8, 8, 8}, Fourth::None},
        {"rle8-v5", {8, 8, 8, 8}, Fourth::None},      {"rle8-cloudy", {8, 8, 8, 8}, Fourth::None},
        {"rgb565", {5, 6, 5, 8}, Fourth::None},       {"rgb555", {5, 5, 5, 8}, Fourth::None},
        {"argb4444", {4, 4, 4, 4}, Fourth::Alpha},    {"argb1555", {5, 5, 5, 1}, Fourth::Alpha},
        {"rgba32", {8, 8, 8, 8}, Fourth::Alpha},      {"rgbx32", {8, 8, 8, 8}, Fourth::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = BMP_FIXTURE_DIR;
        Reference ref;
        ASSERT_TRUE(ReadPam(dir + "-decoded/" + c.name + ".pam", ref));
        const Picture expected = Make(ref.width, ref.height, [&](int x, int y) {
            const std::uint8_t* p = &ref.rgba[(static_cast<std::size_t>(y) * ref.width + x) * 4];
            std::uint32_t v[4];
            for (int i = 0; i < 4; ++i) v[i] = Scale(p[i] >> (8 - c.bits[i]), c.bits[i]);
            if (c.fourth == Fourth::Alpha) return OverBlack(v[0], v[1], v[2], v[3]);
            if (c.fourth == Fourth::None) {
                EXPECT_EQ(p[3], 255);
            }
            return (v[0] << 16) | (v[1] << 8) | v[2];
        });
        ExpectDecodes(ReadFile(dir + "/" + c.name + ".bmp"), expected);
    }
}

// --- Files of our own ---

void Put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A BMP put together field by field.
struct Bmp {
    std::uint32_t headerSize = 40;  // 12 core, 16 to 64 OS/2 2.x, 40, 52, 56, 108, 124
    std::int32_t width = 0, height = 0;  // as written: negative for top-down rows
    std::uint32_t planes = 1, bits = 24, compression = 0, colorsUsed = 0;
    std::vector<std::uint32_t> masks;    // in a header of 52 bytes or more, else after it
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::string gap;                     // between the palette and the pixels
    std::string pixels;
    std::int64_t dataOffset = -1;  // where the pixels are, unless said otherwise

    std::string Bytes() const {
        std::string h;
        const bool windows = headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
                             headerSize == 124;
        Put32(h, headerSize);
        if (headerSize == 12) {
            Put16(h, static_cast<std::uint32_t>(width));
            Put16(h, static_cast<std::uint32_t>(height));
            Put16(h, planes);
            Put16(h, bits);
        } else {
            Put32(h, static_cast<std::uint32_t>(width));
            Put32(h, static_cast<std::uint32_t>(height));
            Put16(h, planes);
            Put16(h, bits);
            for (std::uint32_t v : {compression, static_cast<std::uint32_t>(pixels.size()), 2835u, 2835u, colorsUsed, 0u})
                Put32(h, v);
            if (windows && headerSize >= 52)
                for (std::size_t i = 0; i < (headerSize >= 56 ? 4u : 3u); ++i) Put32(h, i < masks.size() ? masks[i] : 0);
            h.resize(headerSize, '\0');
            if (!windows || headerSize == 40)
                for (std::uint32_t m : masks) Put32(h, m);
        }
        for (std::uint32_t c : palette) {
            h += static_cast<char>(c & 0xFF);
            h += static_cast<char>((c >> 8) & 0xFF);
            h += static_cast<char>((c >> 16) & 0xFF);
            if (headerSize != 12) h += '\0';
        }
        h += gap;
        const std::uint32_t offset = dataOffset >= 0 ? static_cast<std::uint32_t>(dataOffset) : 14 + h.size();
        std::string file = "BM";
        Put32(file, static_cast<std::uint32_t>(14 + h.size() + pixels.size()));
        Put32(file, 0);
        Put32(file, offset);
        return file + h + pixels;
    }
};

// A BMP of that header, size and bit count, rows bottom-up unless topDown.
Bmp Shaped(std::uint32_t headerSize, int width, int height, int bits, bool topDown = false) {
    Bmp bmp;
    bmp.headerSize = headerSize;
    bmp.width = width;
    bmp.height = topDown ? -height : height;
    bmp.bits = static_cast<std::uint32_t>(bits);
    return bmp;
}

// A well-mixed number for each pixel, so that every bit of a field varies.
std::uint32_t Hash(int x, int y) {
    std::uint32_t v = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    return v ^ (v >> 13);
}

// Rows as stored, bottom-up unless topDown, each padded to 32 bits; value gives a pixel's
// bits (an index, or the packed pixel) at a place of the picture as shown.
std::string PackRows(int width, int height, int bits, bool topDown, const std::function<std::uint32_t(int, int)>& value) {
    std::string out;
    for (int s = 0; s < height; ++s) {
        const int y = topDown ? s : height - 1 - s;
        std::string row;
        std::uint32_t acc = 0;
        int held = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            if (bits < 8) {
                acc = (acc << bits) | (v & ((1u << bits) - 1));
                held += bits;
                if (held == 8) row += static_cast<char>(acc), acc = 0, held = 0;
            } else {
                for (int b = 0; b < bits; b += 8) row += static_cast<char>((v >> b) & 0xFF);
            }
        }
        if (held > 0) row += static_cast<char>(acc << (8 - held));
        row.resize((row.size() + 3) / 4 * 4, '\0');
        out += row;
    }
    return out;
}

std::vector<std::uint32_t> Colours(int count) {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < count; ++i) colours.push_back((Hash(i, 99) & 0xFFFFFF) | 0x101010);  // none black
    return colours;
}

// A picture of palette indices as stored in a file, and what it shows.
struct Made {
    std::string bytes;
    Picture expected;
};

// An index picture of bits per pixel over a palette of entries colours (indices at and
// past it are black): uncompressed rows in a header of headerSize bytes.
Made Paletted(std::uint32_t headerSize, int width, int height, int bits, int entries, bool topDown,
              std::uint32_t colorsUsed = 0, std::string gap = "") {
    Bmp bmp = Shaped(headerSize, width, height, bits, topDown);
    bmp.colorsUsed = colorsUsed;
    bmp.palette = Colours(entries);
    bmp.gap = std::move(gap);
    auto index = [bits](int x, int y) { return Hash(x, y) % (1u << bits); };
    bmp.pixels = PackRows(width, height, bits, topDown, index);
    const std::vector<std::uint32_t> palette = bmp.palette;
    return {bmp.Bytes(), Make(width, height, [&](int x, int y) {
                const std::uint32_t i = index(x, y);
                return i < palette.size() ? palette[i] : 0u;
            })};
}

// Contiguous fields: shift and width.
void Field(std::uint32_t mask, int& shift, int& width) {
    shift = width = 0;
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
}

// 16- or 32-bit pixels of random bits through masks red, green, blue and alpha (alpha
// counted only when alphaCounts): bit fields (compression 3 or 6) or BI_RGB's defaults.
Made Masked(std::uint32_t headerSize, int width, int height, int bits, std::uint32_t compression,
            std::vector<std::uint32_t> masks, bool topDown = false, bool alphaCounts = true) {
    Bmp bmp = Shaped(headerSize, width, height, bits, topDown);
    bmp.compression = compression;
    if (compression != 0 || headerSize >= 52) bmp.masks = masks;  // BI_RGB's are the defaults
    masks.resize(4, 0);
    if (!alphaCounts) masks[3] = 0;
    auto value = [bits](int x, int y) { return bits == 16 ? Hash(x, y) & 0xFFFF : Hash(x, y); };
    bmp.pixels = PackRows(width, height, bits, topDown, value);
    return {bmp.Bytes(), Make(width, height, [&](int x, int y) {
                std::uint32_t c[4];
                for (int i = 0; i < 4; ++i) {
                    int shift, w;
                    Field(masks[i], shift, w);
                    c[i] = Scale(w ? (value(x, y) & masks[i]) >> shift : 0, w);
                }
                return masks[3] ? OverBlack(c[0], c[1], c[2], c[3]) : (c[0] << 16) | (c[1] << 8) | c[2];
            })};
}

Made Rgb24(std::uint32_t headerSize, int width, int height, bool topDown, std::string gap = "") {
    Bmp bmp = Shaped(headerSize, width, height, 24, topDown);
    bmp.gap = std::move(gap);
    auto colour = [](int x, int y) { return Hash(x, y) & 0xFFFFFF; };
    bmp.pixels = PackRows(width, height, 24, topDown, colour);
    return {bmp.Bytes(), Make(width, height, colour)};
}

// Run-length codes for a picture of indices, rows bottom-up. Pixels of index -1 are left
// undefined, skipped with delta and end-of-line codes; at the end an end-of-bitmap code
// unless told not to. Runs of one index become runs, others absolute codes.
std::string EncodeRle(const std::vector<int>& indices, int width, int height, bool rle4, bool endOfBitmap = true) {
    std::string out;
    int cx = 0, cy = 0;  // stored coordinates
    auto code = [&out](int a, int b) { out += static_cast<char>(a), out += static_cast<char>(b); };
    auto moveTo = [&](int x, int y) {
        while (cx != x || cy != y) {
            if (cy == y || x >= cx) {
                const int dx = std::min(255, x - cx), dy = std::min(255, y - cy);
                code(0, 2), code(dx, dy);
                cx += dx, cy += dy;
            } else {
                code(0, 0);
                cx = 0, ++cy;
            }
        }
    };
    for (int s = 0; s < height; ++s) {
        const int* row = &indices[static_cast<std::size_t>(height - 1 - s) * width];
        for (int x = 0; x < width;) {
            if (row[x] < 0) {
                ++x;
                continue;
            }
            moveTo(x, s);
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                code(run, rle4 ? row[x] * 17 : row[x]);
                x += run;
                cx = x;
                continue;
            }
            int literal = 1;  // up to the next defined run of two, or an undefined pixel
            while (x + literal < width && literal < 255 && row[x + literal] >= 0 &&
                   !(x + literal + 1 < width && row[x + literal + 1] == row[x + literal]))
                ++literal;
            if (literal < 3) {
                for (int i = 0; i < literal; ++i) code(1, rle4 ? row[x + i] * 17 : row[x + i]);
            } else {
                code(0, literal);
                std::string bytes;
                for (int i = 0; i < literal; ++i) {
                    if (!rle4) bytes += static_cast<char>(row[x + i]);
                    else if (i % 2 == 0) bytes += static_cast<char>(row[x + i] << 4);
                    else bytes.back() = static_cast<char>(bytes.back() | row[x + i]);
                }
                if (bytes.size() % 2) bytes += '\0';
                out += bytes;
            }
            x += literal;
            cx = x;
        }
    }
    if (endOfBitmap) code(0, 1);
    return out;
}

// A run-length picture of indices (-1 undefined) over a palette of entries colours.
Made RunLength(std::uint32_t headerSize, int width, int height, bool rle4, int entries,
               const std::function<int(int, int)>& index, bool endOfBitmap = true) {
    std::vector<int> indices(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices[static_cast<std::size_t>(y) * width + x] = index(x, y);
    Bmp bmp = Shaped(headerSize, width, height, rle4 ? 4 : 8);
    bmp.compression = rle4 ? 2 : 1;
    bmp.palette = Colours(entries);
    bmp.pixels = EncodeRle(indices, width, height, rle4, endOfBitmap);
    const std::vector<std::uint32_t> palette = bmp.palette;
    return {bmp.Bytes(), Make(width, height, [&](int x, int y) {
                const int i = indices[static_cast<std::size_t>(y) * width + x];
                return i >= 0 && i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0u;
            })};
}

// Indices in flat stretches with noise between them, and holes of undefined pixels:
// short ones, rows with their ends missing, and a tall band missing across the width.
int Patchy(int x, int y, int colours, int tallHoleFrom, int tallHoleTo) {
    if (y >= tallHoleFrom && y < tallHoleTo) return -1;
    const std::uint32_t h = Hash(x / 9, y / 3);
    if (h % 11 == 0) return -1;
    if (h % 7 == 0 && x > 40) return -1;  // the rest of a row after a hole
    return static_cast<int>(h % 5 == 0 ? Hash(x, y) % colours : h % colours);
}

TEST(BmpDecoder, DecodesEveryVariantOfItsOwnFiles) {
    const int w = 61, h = 37;  // every bit count pads its rows
    struct Case {
        const char* name;
        Made made;
    } cases[] = {
        {"1-bit", Paletted(40, w, h, 1, 2, false)},
        {"1-bit top-down", Paletted(40, w, h, 1, 2, true)},
        {"2-bit", Paletted(40, w, h, 2, 4, false)},
        {"2-bit top-down", Paletted(40, w, h, 2, 4, true)},
        {"4-bit top-down", Paletted(40, w, h, 4, 16, true)},
        {"8-bit top-down", Paletted(40, w, h, 8, 256, true)},
        {"8-bit, 100 colours used", Paletted(40, w, h, 8, 100, false, 100)},
        {"8-bit, 300 colours claimed", Paletted(40, w, h, 8, 256, false, 300)},
        {"4-bit, 5 colours used", Paletted(40, w, h, 4, 5, false, 5)},
        {"2-bit, 3 colours used", Paletted(40, w, h, 2, 3, false, 3)},
        {"8-bit, a gap before the pixels", Paletted(40, w, h, 8, 256, false, 0, std::string(37, '\xEE'))},
        {"8-bit V4 header", Paletted(108, w, h, 8, 256, false)},
        {"4-bit V5 header top-down", Paletted(124, w, h, 4, 16, true)},
        {"8-bit OS/2 2.x, 64-byte header", Paletted(64, w, h, 8, 256, false)},
        {"4-bit OS/2 2.x, 16-byte header", Paletted(16, w, h, 4, 16, false)},
        {"1-bit OS/2 2.x, 24-byte header", Paletted(24, w, h, 1, 2, false)},
        {"8-bit OS/2 1.x core header", Paletted(12, w, h, 8, 256, false)},
        {"8-bit core header, 40 colours before the pixels", Paletted(12, w, h, 8, 40, false)},
        {"2-bit OS/2 1.x core header", Paletted(12, w, h, 2, 4, false)},
        {"24-bit", Rgb24(40, w, h, false)},
        {"24-bit top-down", Rgb24(40, w, h, true)},
        {"24-bit, a gap before the pixels", Rgb24(40, w, h, false, std::string(5, '\x11'))},
        {"24-bit OS/2 2.x, 64-byte header", Rgb24(64, w, h, false)},
        {"24-bit core header", Rgb24(12, w, h, false)},
        {"24-bit, one pixel", Rgb24(40, 1, 1, false)},
        {"24-bit with a palette it does not use",
         [&] {
             std::string palette;
             for (std::uint32_t c : Colours(256)) Put32(palette, c);
             Made m = Rgb24(40, w, h, false, palette);
             m.bytes[46] = 0, m.bytes[47] = 1;  // 256 colours used
             return m;
         }()},
        {"24-bit, wrong file and pixel sizes in the headers",
         [&] {
             Made m = Rgb24(40, w, h, false);
             m.bytes.replace(2, 4, std::string("\x01\0\0\0", 4));
             m.bytes.replace(34, 4, std::string("\x07\0\0\0", 4));
             return m;
         }()},
        {"16-bit BI_RGB: 5-5-5", Masked(40, w, h, 16, 0, {0x7C00, 0x3E0, 0x1F})},
        {"16-bit BI_RGB top-down", Masked(40, w, h, 16, 0, {0x7C00, 0x3E0, 0x1F}, true)},
        {"32-bit BI_RGB: the fourth byte is no alpha", Masked(40, w, h, 32, 0, {0xFF0000, 0xFF00, 0xFF})},
        {"32-bit BI_RGB V5: its alpha mask is for bit fields only",
         Masked(124, w, h, 32, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, false, false)},
        {"32-bit BI_RGB top-down", Masked(40, w, h, 32, 0, {0xFF0000, 0xFF00, 0xFF}, true)},
        {"16-bit 5-6-5 after a 40-byte header", Masked(40, w, h, 16, 3, {0xF800, 0x7E0, 0x1F})},
        {"16-bit 5-6-5 top-down", Masked(40, w, h, 16, 3, {0xF800, 0x7E0, 0x1F}, true)},
        {"16-bit 3-10-3", Masked(40, w, h, 16, 3, {0xE000, 0x1FF8, 0x7})},
        {"16-bit without blue", Masked(40, w, h, 16, 3, {0xF800, 0x7E0, 0})},
        {"16-bit 5-6-5 in a V2 header", Masked(52, w, h, 16, 3, {0xF800, 0x7E0, 0x1F})},
        {"16-bit 1-9-2 and 4 of alpha, V3", Masked(56, w, h, 16, 3, {0x8000, 0x7FC0, 0x30, 0xF})},
        {"16-bit 4-4-4-4 in a V4 header", Masked(108, w, h, 16, 3, {0xF00, 0xF0, 0xF, 0xF000})},
        {"16-bit 4-4-4-4 BI_ALPHABITFIELDS", Masked(40, w, h, 16, 6, {0xF00, 0xF0, 0xF, 0xF000})},
        {"32-bit 8-8-8 bit fields", Masked(40, w, h, 32, 3, {0xFF0000, 0xFF00, 0xFF})},
        {"32-bit blue high, red low", Masked(40, w, h, 32, 3, {0xFF, 0xFF00, 0xFF0000})},
        {"32-bit 7-18-7", Masked(40, w, h, 32, 3, {0xFE000000u, 0x1FFFF80, 0x7F})},
        {"32-bit 11-11-10", Masked(40, w, h, 32, 3, {0xFFE00000u, 0x1FFC00, 0x3FF})},
        {"32-bit 10-10-10-2 alpha, V5", Masked(124, w, h, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u})},
        {"32-bit 8-8-8-8 alpha, V3", Masked(56, w, h, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u})},
        {"32-bit 8-8-8-8 alpha, V5 top-down", Masked(124, w, h, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, true)},
        {"32-bit 8-8-8-8 BI_ALPHABITFIELDS", Masked(40, w, h, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u})},
        {"32-bit 8-8-8 bit fields, V2: no alpha", Masked(52, w, h, 32, 3, {0xFF0000, 0xFF00, 0xFF})},
        {"RLE8", RunLength(40, w, h, false, 256, [](int x, int y) { return Patchy(x, y, 256, -1, -1); })},
        {"RLE8 with a hole of 20 rows", RunLength(40, w, h, false, 200, [](int x, int y) { return Patchy(x, y, 256, 10, 30); })},
        {"RLE8 V5", RunLength(124, w, h, false, 256, [](int x, int y) { return Patchy(x, y, 256, -1, -1); })},
        {"RLE8 OS/2 2.x", RunLength(64, w, h, false, 256, [](int x, int y) { return Patchy(x, y, 256, -1, -1); })},
        {"RLE8 without end of bitmap", RunLength(40, w, h, false, 256, [](int x, int y) { return Patchy(x, y, 256, -1, -1); }, false)},
        {"RLE4", RunLength(40, w, h, true, 16, [](int x, int y) { return Patchy(x, y, 16, -1, -1); })},
        {"RLE4, 9 colours used", RunLength(40, w, h, true, 9, [](int x, int y) { return Patchy(x, y, 16, -1, -1); })},
        {"RLE4 OS/2 2.x", RunLength(24, w, h, true, 16, [](int x, int y) { return Patchy(x, y, 16, -1, -1); })},
        // Larger than one band of the decoder: the bands, and holes across them.
        {"24-bit, many bands", Rgb24(40, 1000, 800, false)},
        {"24-bit top-down, many bands", Rgb24(40, 1000, 800, true)},
        {"RLE8, many bands, holes across them",
         RunLength(40, 2048, 700, false, 256, [](int x, int y) { return Patchy(x, y, 256, 300, 590); })},
        {"RLE4, many bands", RunLength(40, 3001, 400, true, 16, [](int x, int y) { return Patchy(x, y, 16, 99, 101); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectDecodes(c.made.bytes, c.made.expected);
    }
}

// Palette colours by letter: undefined pixels are black (K), not the first colour (W).
std::uint32_t Letter(char c) {
    switch (c) {
        case 'W': return 0xFFFFFF;
        case 'R': return 0xFF0000;
        case 'G': return 0x00FF00;
        case 'B': return 0x0000FF;
        default: return 0;
    }
}

// Codes written by hand for a 6 x 4 picture over the palette W, R, G, B, and the rows
// they give, top row first.
TEST(BmpDecoder, RunLengthCodesLeaveWhatTheySkipBlack) {
    struct Case {
        const char* name;
        bool rle4;
        std::vector<int> codes;
        const char* rows[4];
    } cases[] = {
        {"a delta right and up, end of line, end of bitmap", false,
         {3, 1, 0, 2, 2, 1, 1, 2, 0, 0, 6, 3, 0, 1},
         {"KKKKKK", "BBBBBB", "KKKKKG", "RRRKKK"}},
        {"runs and absolute codes past the right edge are cut there", false,
         {8, 1, 2, 2, 0, 0, 0, 8, 1, 2, 3, 1, 2, 3, 1, 2, 0, 0, 0, 3, 3, 2, 1, 0, 0, 1},
         {"KKKKKK", "BGRKKK", "RGBRGB", "RRRRRR"}},
        {"the data ends without end of bitmap", false, {6, 1, 0, 0, 2, 2}, {"KKKKKK", "KKKKKK", "GGKKKK", "RRRRRR"}},
        {"the data ends inside an absolute code", false, {6, 1, 0, 5, 2, 3}, {"KKKKKK", "KKKKKK", "KKKKKK", "RRRRRR"}},
        {"the data ends inside a delta", false, {6, 1, 0, 2, 3}, {"KKKKKK", "KKKKKK", "KKKKKK", "RRRRRR"}},
        {"a delta past the top row ends the picture", false, {6, 1, 0, 2, 0, 9, 6, 2}, {"KKKKKK", "KKKKKK", "KKKKKK", "RRRRRR"}},
        {"end of line at the start of a row leaves it black", false, {0, 0, 0, 0, 4, 3, 0, 1}, {"KKKKKK", "BBBBKK", "KKKKKK", "KKKKKK"}},
        {"index 0 is a colour like the others", false, {6, 0, 0, 1}, {"KKKKKK", "KKKKKK", "KKKKKK", "WWWWWW"}},
        {"RLE4 runs alternate their two indices", true, {5, 0x12, 0, 3, 0x31, 0x20, 0, 0, 3, 0x30, 0, 1},
         {"KKKKKK", "KKKKKK", "BWBKKK", "RGRGRB"}},
        {"RLE4 absolute codes of odd length are padded", true, {0, 5, 0x12, 0x31, 0x20, 0, 1, 0x33, 0, 1},
         {"KKKKKK", "KKKKKK", "KKKKKK", "RGBRGB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bmp bmp;
        bmp.width = 6;
        bmp.height = 4;
        bmp.bits = c.rle4 ? 4 : 8;
        bmp.compression = c.rle4 ? 2 : 1;
        bmp.palette = {Letter('W'), Letter('R'), Letter('G'), Letter('B')};
        for (int b : c.codes) bmp.pixels += static_cast<char>(b);
        ExpectDecodes(bmp.Bytes(), Make(6, 4, [&](int x, int y) { return Letter(c.rows[y][x]); }));
    }
}

// A file cut short gives the rows it holds whole, at their places; the rest is black.
TEST(BmpDecoder, ACutFileGivesTheRowsItHolds) {
    const int w = 50, h = 40, stride = 152;  // 24-bit rows
    for (bool topDown : {false, true}) {
        Made made = Rgb24(40, w, h, topDown);
        const std::size_t header = made.bytes.size() - static_cast<std::size_t>(stride) * h;
        for (int rows : {1, 17, 39}) {
            SCOPED_TRACE(std::string(topDown ? "top-down, " : "bottom-up, ") + std::to_string(rows) + " rows");
            const std::string cut = made.bytes.substr(0, header + static_cast<std::size_t>(stride) * rows + stride / 2);
            const Picture expected = Make(w, h, [&](int x, int y) {
                const bool held = topDown ? y < rows : y >= h - rows;
                return held ? made.expected.At(x, y) : 0u;
            });
            ExpectDecodes(cut, expected);
        }
    }
}

// Each broken file is refused with its reason, by the header read (the size the show asks
// for first) or by the decode when the header is sound but the pixels are not there.
TEST(BmpDecoder, RefusesBrokenFilesWithTheirReason) {
    const std::string good = Paletted(40, 8, 4, 8, 256, false).bytes;
    auto patched = [&good](std::size_t at, std::vector<std::uint32_t> bytes) {
        std::string s = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) s[at + i] = static_cast<char>(bytes[i]);
        return s;
    };
    auto header = [](std::function<void(Bmp&)> change) {
        Bmp bmp;
        bmp.width = 8;
        bmp.height = 4;
        bmp.bits = 24;
        bmp.pixels = std::string(96, '\x40');
        change(bmp);
        return bmp.Bytes();
    };
    auto bitfields = [&header](std::uint32_t bits, std::vector<std::uint32_t> masks) {
        return header([=](Bmp& b) { b.bits = bits, b.compression = 3, b.masks = masks; });
    };
    const Failure None = Failure::None, Damaged = Failure::Damaged, NotAPicture = Failure::NotAPicture,
                  TooLarge = Failure::TooLarge;
    struct Case {
        const char* name;
        std::string bytes;
        Failure header, decode;
    } cases[] = {
        {"two bytes", "BM", Damaged, Damaged},
        {"no BMP signature", "BA" + good.substr(2), NotAPicture, NotAPicture},
        {"header size 0", patched(14, {0}), Damaged, Damaged},
        {"header size 41", patched(14, {41}), Damaged, Damaged},
        {"header size 200", patched(14, {200}), Damaged, Damaged},
        {"cut inside the header", good.substr(0, 40), Damaged, Damaged},
        {"0 planes", patched(26, {0}), Damaged, Damaged},
        {"2 planes", patched(26, {2}), Damaged, Damaged},
        {"0 bits", patched(28, {0}), Damaged, Damaged},
        {"7 bits", patched(28, {7}), Damaged, Damaged},
        {"64 bits", header([](Bmp& b) { b.bits = 64; }), NotAPicture, NotAPicture},
        {"a JPEG inside", header([](Bmp& b) { b.compression = 4; }), NotAPicture, NotAPicture},
        {"a PNG inside", header([](Bmp& b) { b.compression = 5; }), NotAPicture, NotAPicture},
        {"CMYK", header([](Bmp& b) { b.compression = 11; }), NotAPicture, NotAPicture},
        {"compression 9", header([](Bmp& b) { b.compression = 9; }), Damaged, Damaged},
        {"OS/2 Huffman", header([](Bmp& b) { b.headerSize = 64, b.bits = 1, b.compression = 3; }), NotAPicture, NotAPicture},
        {"OS/2 RLE24", header([](Bmp& b) { b.headerSize = 64, b.compression = 4; }), NotAPicture, NotAPicture},
        {"RLE8 of 4 bits", patched(30, {1}).replace(28, 1, 1, '\x04'), Damaged, Damaged},
        {"RLE4 of 8 bits", patched(30, {2}), Damaged, Damaged},
        {"RLE8 top-down", patched(30, {1}).replace(22, 4, "\xFC\xFF\xFF\xFF"), Damaged, Damaged},
        {"bit fields of 24 bits", bitfields(24, {0xFF0000, 0xFF00, 0xFF}), Damaged, Damaged},
        {"bit fields of 8 bits", bitfields(8, {0xE0, 0x1C, 0x3}), Damaged, Damaged},
        {"a mask of two runs", bitfields(16, {0xF0F0, 0x0F00, 0x000F}), Damaged, Damaged},
        {"a 16-bit mask beyond 16 bits", bitfields(16, {0x1F0000, 0x7E0, 0x1F}), Damaged, Damaged},
        {"no colour mask", bitfields(32, {0, 0, 0}), Damaged, Damaged},
        {"cut inside its masks", bitfields(32, {0xFF0000, 0xFF00, 0xFF}).substr(0, 60), Damaged, Damaged},
        {"width 0", patched(18, {0, 0, 0, 0}), Damaged, Damaged},
        {"width -8", patched(18, {0xF8, 0xFF, 0xFF, 0xFF}), Damaged, Damaged},
        {"height 0", patched(22, {0, 0, 0, 0}), Damaged, Damaged},
        {"height -2^31", patched(22, {0, 0, 0, 0x80}), TooLarge, TooLarge},
        {"60000 x 60000", patched(18, {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0}), TooLarge, TooLarge},
        {"8192 x 8193", patched(18, {0, 0x20, 0, 0, 1, 0x20, 0, 0}), TooLarge, TooLarge},
        {"wider than the scaler takes", patched(18, {0x01, 0, 0x04, 0, 1, 0, 0, 0}), TooLarge, TooLarge},
        {"pixels inside the header", patched(10, {20, 0}), Damaged, Damaged},
        {"no room for a palette", patched(10, {54, 0}), Damaged, Damaged},
        {"pixels past the end", patched(10, {0, 0, 1, 0}), None, Damaged},
        {"less than one row", good.substr(0, good.size() - 30), None, Damaged},
        {"cut inside the palette", good.substr(0, 300), None, Damaged},
        {"run-length data of one byte",
         header([](Bmp& b) { b.bits = 8, b.compression = 1, b.palette = {1, 2}, b.pixels = "\x01"; }), None, Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media::PictureHeader h;
        EXPECT_EQ(ReadHeader(c.bytes, h), c.header);
        const auto decoded = DecodeBytes(c.bytes, 4, 4);
        EXPECT_EQ(decoded.failure, c.decode);
        EXPECT_EQ(decoded.counters.rowsDecoded, 0);
        EXPECT_LE(decoded.counters.bytesRead, 2000u);
    }
}

// --- Work ---

// The file header and palette of a run-length BMP of width x height, without its codes.
std::string RleHead(int width, int height) {
    Bmp bmp = Shaped(40, width, height, 8);
    bmp.compression = 1;
    bmp.palette = Colours(2);
    return bmp.Bytes();
}

// Run-length codes cost the file two bytes each, and may paint nothing at all: a pass
// takes no more codes than the picture has pixels and rows (and a few), however many the
// file holds. A gigabyte of them ends there.
TEST(BmpDecoder, CodesThatPaintNothingAreBounded) {
    const std::uint64_t gigabyte = 1ull << 30;
    struct Case {
        const char* name;
        int width, height;
        std::string pattern;
        Failure failure;
        std::uint64_t codes;  // at most, over both passes
    } cases[] = {
        {"runs past the right edge", 8, 8, std::string("\x08\x01\xFF\x01", 4), Failure::TooMuchWork, 2 * (64 + 16 + 64)},
        {"deltas that move nowhere", 8, 8, std::string("\x00\x02\x00\x00", 4), Failure::TooMuchWork, 2 * (64 + 16 + 64)},
        {"absolute codes past the right edge", 8, 8, std::string("\x00\xFF", 2) + std::string(256, '\x01'),
         Failure::TooMuchWork, 2 * (64 + 16 + 64)},
        {"ends of line beyond the top row", 8, 8, std::string(2, '\0'), Failure::None, 8},
        {"the same in many bands", 4096, 600, std::string("\xFF\x01", 2), Failure::TooMuchWork,
         2 * (4096ull * 600 + 1200 + 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepeatingSource source(RleHead(c.width, c.height), c.pattern, gigabyte);
        const auto decoded = Decode(source, 4, 4);
        EXPECT_EQ(decoded.failure, c.failure);
        EXPECT_LE(decoded.counters.codesRead, c.codes);
        EXPECT_LE(decoded.counters.bytesRead, c.codes * 260 + (64 << 10));  // and what the reader buffers
    }
}

// A few bytes may claim a large picture: within the limits it costs what a picture of
// that size costs (its rows through the scaler), the codes and bytes read stay few, and
// the memory held stays near the target's size.
TEST(BmpDecoder, SmallFilesOfLargePicturesCostTheirSizeAndNoMore) {
    struct Case {
        const char* name;
        std::string bytes;
        Failure failure;
    } cases[] = {
        {"an RLE8 picture of 4096 x 4096 ended at once", RleHead(4096, 4096) + std::string("\x00\x01", 2), Failure::None},
        {"the same with a delta 255 rows up first", RleHead(4096, 4096) + std::string("\x00\x02\x00\xFF\x00\x01", 6),
         Failure::None},
        {"a 24-bit picture of 4096 x 4096 in 1 KB", [] {
             Bmp bmp;
             bmp.width = bmp.height = 4096;
             bmp.pixels = std::string(1024 - 54, '\x40');
             return bmp.Bytes();
         }(), Failure::Damaged},
        {"an RLE8 picture of 60000 x 60000 in 1 KB", (RleHead(60000, 60000) + std::string(1024, '\x01')).substr(0, 1024),
         Failure::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = DecodeBytes(c.bytes, 64, 64);
        ASSERT_EQ(decoded.failure, c.failure);
        EXPECT_LE(decoded.counters.codesRead, 4u);
        EXPECT_LE(decoded.counters.bytesRead, 2048u);
        EXPECT_LE(decoded.counters.workingBytes, 2u << 20);
        if (c.failure == Failure::None) {
            for (std::uint32_t p : decoded.pixels) ASSERT_EQ(p, 0u);
        }
    }
}

TEST(BmpDecoder, ReadsAsMuchOfABigFileAsItsPictureNeeds) {
    // 4000 x 3000 in 24 bits, bottom-up (36 MB), into a small target; then a small
    // picture with a gigabyte after it.
    Bmp big;
    big.width = 4000;
    big.height = 3000;
    const std::uint64_t pixels = 12000ull * 3000;
    RepeatingSource bigSource(big.Bytes(), "\x10\x20\x30\x40\x50", 54 + pixels);
    const auto decoded = Decode(bigSource, 400, 300);
    ASSERT_EQ(decoded.failure, Failure::None);
    EXPECT_EQ(decoded.counters.rowsDecoded, 3000);
    EXPECT_LE(decoded.counters.bytesRead, 54 + pixels + 200);
    EXPECT_LE(decoded.counters.workingBytes, 2u << 20);

    const Made small = Rgb24(40, 16, 16, false);
    RepeatingSource smallSource(small.bytes, "junk", 1ull << 30);
    const auto decodedSmall = Decode(smallSource, 16, 16);
    ASSERT_EQ(decodedSmall.failure, Failure::None);
    EXPECT_TRUE(Same(decodedSmall, small.expected));
    EXPECT_LE(decodedSmall.counters.bytesRead, small.bytes.size() + 200);
}

std::uint64_t DataOffset(const std::string& bmp) {
    return static_cast<std::uint8_t>(bmp[10]) | (static_cast<std::uint8_t>(bmp[11]) << 8);
}

TEST(BmpDecoder, StopsOnACancelAndOnAReadError) {
    const Made rgb = Rgb24(40, 64, 64, false);
    const Made rle = RunLength(40, 64, 64, false, 256, [](int x, int y) { return Patchy(x, y, 256, -1, -1); });
    for (const Made* made : {&rgb, &rle}) {
        const std::atomic<bool> cancel{true};
        EXPECT_EQ(DecodeBytes(made->bytes, 32, 32, &cancel).failure, Failure::Cancelled);
        FailingSource failing(made->bytes, DataOffset(made->bytes));
        EXPECT_EQ(Decode(failing, 32, 32).failure, Failure::CannotRead);
    }
}

// Seen at the next band of uncompressed rows, within 65536 run-length codes.
TEST(BmpDecoder, ACancelWhileItRunsStopsItSoon) {
    const Made rows = Rgb24(40, 1000, 800, false);  // bands of 349 rows
    media::MemorySource memory(rows.bytes.data(), rows.bytes.size());
    RepeatingSource codes(RleHead(4096, 600), std::string("\xFF\x01", 2), 1ull << 30);  // 2.5M codes a pass
    struct Case {
        const char* name;
        media::ByteSource& source;
    } cases[] = {{"rows", memory}, {"run-length codes", codes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cancel{false};
        CancellingSource cancelling(c.source, 2000, cancel);
        const auto decoded = Decode(cancelling, 32, 32, &cancel);
        EXPECT_EQ(decoded.failure, Failure::Cancelled);
        EXPECT_LE(decoded.counters.rowsDecoded, 349);
        EXPECT_LE(decoded.counters.codesRead, 65536u);
    }
}

}  // namespace
