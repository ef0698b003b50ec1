// JPEG decoding through libjpeg-turbo: the DCT scale it picks, what a cut file keeps, the
// limits on memory and on the work of progressive scans, the EXIF orientation, and CMYK
// and YCCK files.
#include "media/JpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MediaTesting.h"
#include "media/PictureDecoders.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

namespace {

using media::Failure;
using mediatest::DecodeBytes;
using mediatest::DecodeFile;
using mediatest::Near;

std::vector<std::uint32_t> Solid(int width, int height, std::uint32_t rgb) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb);
}

std::uint32_t At(const mediatest::Decoded& d, int width, int x, int y) {
    return d.pixels[static_cast<std::size_t>(y) * width + x];
}

Failure ReadSize(const std::string& bytes, int& width, int& height) {
    media::MemorySource source(bytes.data(), bytes.size());
    return media::PictureDecoders().ReadSize(source, width, height);
}

class JpegDecoderTest : public ::testing::Test {
protected:
    mediatest::TempDir dir_;
};

TEST(JpegScale, PicksTheSmallestScaleThatStillCoversTheTarget) {
    struct Case {
        int width, height, targetWidth, targetHeight, denominator;
    } cases[] = {
        {6000, 4000, 1920, 1080, 2},  // 1500 wide at a quarter is too narrow
        {6000, 4000, 1500, 1000, 4},
        {6000, 4000, 750, 500, 8},
        {6000, 4000, 751, 500, 4},
        {6000, 4000, 6000, 4000, 1},
        {6001, 4001, 751, 501, 8},    // sides round up: 751 x 501 at an eighth
        {100, 100, 200, 200, 1},      // larger than the picture
        {4000, 6000, 1080, 1920, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(media::JpegScaleDenominator(c.width, c.height, c.targetWidth, c.targetHeight), c.denominator)
            << c.width << "x" << c.height << " -> " << c.targetWidth << "x" << c.targetHeight;
    }
}

// A file cut short gives what was decoded before the cut (libjpeg fills the rest grey).
TEST_F(JpegDecoderTest, TruncatedFileGivesWhatDecoded) {
    const std::string full = testsupport::EncodeJpeg(256, 256, Solid(256, 256, 0x3060C0));
    const auto d = DecodeFile(dir_.Write("truncated.jpg", full.substr(0, full.size() / 2)), 128, 128);
    ASSERT_EQ(d.failure, Failure::None);
    ASSERT_EQ(d.pixels.size(), 128u * 128u);
    EXPECT_TRUE(Near(At(d, 128, 64, 2), 0x3060C0, 6));
}

// A baseline file holds a few rows at the scaled size only: one that claims 60000 x 60000
// and whose data ends after 16 x 16 pixels shows what it holds, the rest grey, without
// decoding the grey.
TEST_F(JpegDecoderTest, BaselineFilesOfAnySizeDecode) {
    std::string bytes = testsupport::EncodeJpeg(16, 16, Solid(16, 16, 0x3060C0));
    ASSERT_TRUE(testsupport::ClaimSize(bytes, testsupport::PictureType::Jpeg, 60000, 60000));
    int w = 0, h = 0;
    ASSERT_EQ(ReadSize(bytes, w, h), Failure::None);
    EXPECT_EQ(w, 60000);
    const auto d = DecodeBytes(bytes, 32, 32);
    ASSERT_EQ(d.failure, Failure::None);
    EXPECT_EQ(At(d, 32, 31, 31), 0x808080u);
    EXPECT_EQ(d.counters.rowsDecoded, 60000 / 8);  // at an eighth of its size
}

// Progressive JPEGs, written by hand: components at full resolution and DC scans only,
// each with every MCU's differences coded as 0, so the picture is plain grey. With no
// scan data at all libjpeg reads zeros as well.
std::string ProgressiveJpeg(int width, int height, int scans, bool scanData, int components = 3) {
    std::string j = "\xFF\xD8";
    j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');  // quantisation table 0
    const int frameLength = 8 + 3 * components;
    j += std::string("\xFF\xC2\x00", 3) + static_cast<char>(frameLength) + '\x08';  // progressive frame
    j += static_cast<char>(height >> 8);
    j += static_cast<char>(height & 0xFF);
    j += static_cast<char>(width >> 8);
    j += static_cast<char>(width & 0xFF);
    j += static_cast<char>(components);
    for (int c = 1; c <= components; ++c) j += std::string{static_cast<char>(c), '\x11', '\x00'};
    j += std::string("\xFF\xC4\x00\x14\x00\x01", 6) + std::string(16, '\0');  // DC table 0: one 1-bit code
    std::string scan = std::string("\xFF\xDA\x00", 3) + static_cast<char>(6 + 2 * components) +
                       static_cast<char>(components);
    for (int c = 1; c <= components; ++c) scan += std::string{static_cast<char>(c), '\x00'};
    scan += std::string("\x00\x00\x00", 3);  // DC only, no successive approximation
    const std::size_t mcus = static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8);
    for (int i = 0; i < scans; ++i) {
        j += scan;
        if (scanData) j += std::string((mcus * components + 7) / 8, '\0');
    }
    return j + "\xFF\xD9";
}

// A progressive file keeps every coefficient of the whole picture while it decodes, two
// bytes per pixel and component whatever scale it is drawn at, and passes over them once
// per scan. Real encoders write a few dozen scans at most: more than 100 is too much
// work, and a file whose coefficients would take more than 160 MB too large (known from
// its header already).
TEST_F(JpegDecoderTest, RefusesJpegsWhoseDecodeTakesTooMuchMemoryOrTooManyScans) {
    struct Case {
        int size, scans;
        bool scanData;
        Failure header, decode;
    } cases[] = {
        {64, 1, true, Failure::None, Failure::None},
        {64, 100, true, Failure::None, Failure::None},
        {64, 101, true, Failure::None, Failure::TooMuchWork},
        {2048, 40, true, Failure::None, Failure::None},
        {8192, 1, false, Failure::TooLarge, Failure::TooLarge},  // 8192 x 8192 x 3 x 2 bytes: 384 MB
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.size) + " with " + std::to_string(c.scans) + " scans";
        const std::string bytes = ProgressiveJpeg(c.size, c.size, c.scans, c.scanData);
        int w = 0, h = 0;
        EXPECT_EQ(ReadSize(bytes, w, h), c.header) << name;
        const auto d = DecodeBytes(bytes, 32, 32);
        EXPECT_EQ(d.failure, c.decode) << name;
        EXPECT_LE(d.counters.scansRead, 101) << name;
    }
}

// Greyscale progressive JPEGs, written by hand: a DC scan, then acScans scans of the
// whole AC band (coefficients 1 to 63) that each cover the picture with end-of-band runs
// of 32767 blocks, a few bytes a scan.
std::string AcScansJpeg(int width, int height, int acScans) {
    std::string j = "\xFF\xD8";
    j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    j += std::string("\xFF\xC2\x00\x0B\x08", 5) + static_cast<char>(height >> 8) + static_cast<char>(height & 0xFF) +
         static_cast<char>(width >> 8) + static_cast<char>(width & 0xFF) + std::string("\x01\x01\x11\x00", 4);
    j += std::string("\xFF\xC4\x00\x14\x00\x01", 6) + std::string(16, '\0');               // DC: one code, 0
    j += std::string("\xFF\xC4\x00\x14\x10\x01", 6) + std::string(15, '\0') + "\xE0";    // AC: one code, EOB14
    const std::size_t blocks = static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8);
    j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10) + std::string((blocks + 7) / 8, '\0');
    // An end-of-band run of 2^14 + 16383 blocks: the code (one 0 bit), then fourteen 1 bits.
    std::string bits;
    for (std::size_t covered = 0; covered < blocks; covered += 32767) bits += "0" + std::string(14, '1');
    bits.append((8 - bits.size() % 8) % 8, '1');
    std::string data;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        const char byte = static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
        data += byte;
        if (byte == '\xFF') data += '\0';  // a stuffed zero after each 0xFF
    }
    for (int i = 0; i < acScans; ++i) j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10) + data;
    return j + "\xFF\xD9";
}

// Each AC scan visits 63 coefficients of every block however few bytes it takes. A
// picture may visit 1024 a block (at least 16M, at most 300M in all): past that the
// decode is too much work, stopped by the count, before the budget is much exceeded.
TEST_F(JpegDecoderTest, RefusesScansThatWouldVisitTooManyCoefficients) {
    struct Case {
        int width, height, acScans;
        Failure failure;
        std::uint64_t budget;
    } cases[] = {
        {2048, 2048, 10, Failure::None, 64u << 20},         // 41M visits of 64M
        {2048, 2048, 30, Failure::TooMuchWork, 64u << 20},  // 124M
        {256, 256, 99, Failure::None, 16u << 20},           // 6.4M: within the least budget
        {8192, 4096, 10, Failure::TooMuchWork, 300u << 20}, // 330M of 512M, past the most
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " with " +
                                 std::to_string(c.acScans) + " AC scans";
        const auto d = DecodeBytes(AcScansJpeg(c.width, c.height, c.acScans), 32, 32);
        EXPECT_EQ(d.failure, c.failure) << name;
        const std::uint64_t blocksPerRow = static_cast<std::uint64_t>(c.width / 8);
        EXPECT_LE(d.counters.coefficientsVisited, c.budget + 63 * blocksPerRow) << name;
        if (c.failure == Failure::TooMuchWork) {
            EXPECT_GT(d.counters.coefficientsVisited, c.budget) << name;
        }
    }
}

// A single-scan arithmetic-coded file may code its blocks in next to no bytes, so its
// size is what bounds its work: 128 visits a block (64 coefficients, weighed twice), at
// most 300M, known from its header already. The same header with Huffman coding decodes.
TEST_F(JpegDecoderTest, RefusesArithmeticCodedFilesWhoseBlocksAreTooMany) {
    struct Case {
        int size;
        bool fullChroma, arithmetic;
        Failure failure;
    } cases[] = {
        {8192, false, true, Failure::None},          // 1.57M blocks: 201M visits
        {16384, false, true, Failure::TooMuchWork},  // 805M
        {8192, true, true, Failure::TooMuchWork},    // 4:4:4, 3.1M blocks: 403M
        {16384, true, false, Failure::None},         // Huffman: its bytes bound its work
    };
    for (const Case& c : cases) {
        testsupport::JpegOptions options;
        options.fullChroma = c.fullChroma;
        options.arithmetic = c.arithmetic;
        std::string bytes = testsupport::EncodeJpeg(16, 16, Solid(16, 16, 0x3060C0), options);
        ASSERT_TRUE(testsupport::ClaimSize(bytes, testsupport::PictureType::Jpeg, c.size, c.size));
        const std::string name = std::to_string(c.size) + (c.fullChroma ? " 4:4:4" : " 4:2:0") +
                                 (c.arithmetic ? " arithmetic" : " Huffman");
        int w = 0, h = 0;
        EXPECT_EQ(ReadSize(bytes, w, h), c.failure) << name;
        if (c.failure != Failure::None) {
            const auto d = DecodeBytes(bytes, 32, 32);
            EXPECT_EQ(d.failure, c.failure) << name;
            EXPECT_EQ(d.counters.rowsDecoded, 0) << name;
        }
    }
}

// A photo stored on its side with its EXIF orientation: upright in its header size and
// in its pixels, so that the fit and centre rules work on the upright picture. The four
// quadrants (red, green / blue, white) show every turn and mirror apart.
TEST_F(JpegDecoderTest, StandsUprightByItsExifOrientation) {
    const int w = 64, h = 32;
    const std::uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};  // [row][column]
    const auto pixels = testsupport::Quadrants(w, h, colours[0][0], colours[0][1], colours[1][0], colours[1][1]);
    // The stored quadrant (row sy, column sx) seen at upright quadrant (uy, ux), by the
    // tag's definition of where stored row 0 and column 0 end up.
    auto quadrantAt = [](int orientation, int uy, int ux, int& sy, int& sx) {
        switch (orientation) {
            case 2: sy = uy; sx = 1 - ux; break;      // row 0 top, column 0 right
            case 3: sy = 1 - uy; sx = 1 - ux; break;  // row 0 bottom, column 0 right
            case 4: sy = 1 - uy; sx = ux; break;      // row 0 bottom, column 0 left
            case 5: sy = ux; sx = uy; break;          // row 0 left, column 0 top
            case 6: sy = 1 - ux; sx = uy; break;      // row 0 right, column 0 top
            case 7: sy = 1 - ux; sx = 1 - uy; break;  // row 0 right, column 0 bottom
            case 8: sy = ux; sx = 1 - uy; break;      // row 0 left, column 0 bottom
            default: sy = uy; sx = ux; break;
        }
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string path =
            dir_.Write("oriented.jpg", testsupport::EncodeJpeg(w, h, pixels, testsupport::JpegOptions{95, false, orientation}));
        const bool swap = orientation >= 5;
        auto source = media::FileSource::Open(path);
        ASSERT_TRUE(source);
        int rw = 0, rh = 0;
        ASSERT_EQ(media::PictureDecoders().ReadSize(*source, rw, rh), Failure::None);
        EXPECT_EQ(rw, swap ? h : w) << "orientation " << orientation;
        EXPECT_EQ(rh, swap ? w : h) << "orientation " << orientation;
        for (int scale : {1, 2}) {  // at its own size, and scaled by the box filter
            const int uw = rw / scale, uh = rh / scale;
            const auto d = DecodeFile(path, uw, uh);
            ASSERT_EQ(d.failure, Failure::None);
            for (int uy = 0; uy < 2; ++uy)
                for (int ux = 0; ux < 2; ++ux) {
                    int sy = 0, sx = 0;
                    quadrantAt(orientation, uy, ux, sy, sx);
                    EXPECT_TRUE(Near(At(d, uw, uw / 4 + ux * uw / 2, uh / 4 + uy * uh / 2), colours[sy][sx], 8))
                        << "orientation " << orientation << " 1/" << scale << ", upright quadrant " << uy << ux;
                }
        }
    }
}

// A missing, damaged or out-of-range tag means the picture stands as stored.
TEST_F(JpegDecoderTest, AnExifOrientationThatCannotBeReadMeansAsStored) {
    const std::string exif6 = testsupport::ExifOrientationSegment(6);
    struct Case {
        std::string name, segment;
        int width;  // as read back: 64 as stored, 32 turned
    } cases[] = {
        {"big-endian 6", testsupport::ExifOrientationSegment(6, true), 32},
        {"0", testsupport::ExifOrientationSegment(0), 64},
        {"9", testsupport::ExifOrientationSegment(9), 64},
        {"65535", testsupport::ExifOrientationSegment(65535), 64},
        {"cut in its entry", exif6.substr(0, 20), 64},
        {"not TIFF", std::string("Exif\0\0XX*\0", 10) + exif6.substr(10), 64},
        {"IFD beyond the end", exif6.substr(0, 10) + std::string("\xFF\xFF\x00\x00", 4) + exif6.substr(14), 64},
        {"no EXIF header", exif6.substr(6), 64},
    };
    const std::string plain = testsupport::EncodeJpeg(64, 32, testsupport::Quadrants(64, 32, 1, 2, 3, 4));
    for (const Case& c : cases) {
        // The APP1 segment right after the start of image.
        const std::size_t length = c.segment.size() + 2;
        const std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                 static_cast<char>(length & 0xFF) + c.segment;
        const std::string bytes = plain.substr(0, 2) + app1 + plain.substr(2);
        int rw = 0, rh = 0;
        ASSERT_EQ(ReadSize(bytes, rw, rh), Failure::None) << c.name;
        EXPECT_EQ(rw, c.width) << c.name;
        EXPECT_EQ(DecodeBytes(bytes, rw, rh).failure, Failure::None) << c.name;
    }
}

// Print workflows write CMYK, some as YCCK; Adobe's marker means the stored values are
// inverted (Photoshop's way: 255 is no ink). Each decodes to the colours its inks make.
TEST_F(JpegDecoderTest, DecodesCmykAndYcckJpegs) {
    struct Ink {
        std::uint32_t c, m, y, k, rgb;
    } inks[4] = {{0, 255, 255, 0, 0xFF0000}, {255, 0, 255, 0, 0x00FF00},
                 {255, 255, 0, 0, 0x0000FF}, {0, 0, 0, 128, 0x7F7F7F}};
    struct Case {
        const char* name;
        bool ycck, adobe, progressive;
    } cases[] = {{"CMYK, Adobe's marker", false, true, false},
                 {"CMYK, no marker", false, false, false},
                 {"YCCK", true, true, false},
                 {"progressive YCCK", true, true, true}};
    const int w = 64, h = 64;
    for (const Case& c : cases) {
        std::vector<std::uint32_t> stored(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Ink& ink = inks[(y >= h / 2) * 2 + (x >= w / 2)];
                auto v = [&](std::uint32_t amount) { return c.adobe ? 255 - amount : amount; };
                stored[y * w + x] = (v(ink.c) << 24) | (v(ink.m) << 16) | (v(ink.y) << 8) | v(ink.k);
            }
        testsupport::JpegOptions options;
        options.progressive = c.progressive;
        const std::string path =
            dir_.Write("cmyk.jpg", testsupport::EncodeCmykJpeg(w, h, stored, c.ycck, c.adobe, options));
        const auto d = DecodeFile(path, 32, 32);
        ASSERT_EQ(d.failure, Failure::None) << c.name;
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(Near(At(d, 32, 8 + (q % 2) * 16, 8 + (q / 2) * 16), inks[q].rgb, 8)) << c.name << ", quadrant " << q;
    }
}

// Damage where libjpeg cannot go on is a damaged picture; damage inside the scan data
// leaves libjpeg's warnings and a picture.
TEST_F(JpegDecoderTest, DamageSaysDamagedOrGivesAPicture) {
    const std::string good = testsupport::EncodeJpeg(64, 64, testsupport::Quadrants(64, 64, 1, 2, 3, 4));
    std::string noFrame = good;
    // The frame header's marker turned into one libjpeg does not know (SOF0 -> SOF3's
    // neighbour JPG).
    const std::size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    noFrame[sof + 1] = '\xC8';
    std::string badTable = good;
    const std::size_t dqt = good.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    badTable[dqt + 4] = '\x0F';  // quantisation table 15
    struct Case {
        const char* name;
        std::string bytes;
        Failure failure;
    } cases[] = {
        {"the frame header unknown", noFrame, Failure::Damaged},
        {"a quantisation table out of range", badTable, Failure::Damaged},
        {"the scan data spoilt", mediatest::Spoilt(good, good.size() - 40) + "\xFF\xD9", Failure::None},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeBytes(c.bytes, 32, 32).failure, c.failure) << c.name;
}

}  // namespace
