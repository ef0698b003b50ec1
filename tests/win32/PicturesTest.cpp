// Picture sizes and decoding against real files written by WIC's encoders: every type at
// several sizes and target sizes, and the files that must fail without harm.
#include "win32/platform/WinPictureSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/JpegWriter.h"
#include "support/PictureDecoding.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "media/JpegDecoder.h"

namespace {

using testsupport::PictureType;
using testsupport::TempDir;

const char* Name(PictureType t) {
    switch (t) {
        case PictureType::Jpeg: return "jpg";
        case PictureType::Gif: return "gif";
        case PictureType::Bmp: return "bmp";
        case PictureType::Png: return "png";
    }
    return "?";
}

const PictureType kAllTypes[] = {PictureType::Jpeg, PictureType::Gif, PictureType::Bmp, PictureType::Png};

// JPEG is lossy: a channel may be off by a few steps. The others must be exact.
int Tolerance(PictureType t) { return t == PictureType::Jpeg ? 6 : 0; }

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance || (actual >> 24) != 0) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel %06X, expected %06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

std::uint32_t At(const testsupport::Bitmap& b, int x, int y) {
    return b.pixels[static_cast<std::size_t>(y) * b.width + x];
}

class PicturesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.File(name); }
    // The size the header gives; false when the picture is refused.
    bool ReadSize(const std::string& path, int& w, int& h) {
        const toolkit::PictureSize size = source_.ReadSize(path);
        w = size.Width;
        h = size.Height;
        return size.Failure.empty();
    }
    win32::WinPictureSource source_;
    TempDir dir_;
};

TEST_F(PicturesTest, ReadsTheSizeFromEachTypesHeader) {
    for (PictureType t : kAllTypes) {
        const std::string path = Path(std::string("size.") + Name(t));
        ASSERT_TRUE(testsupport::WriteSolid(path, t, 37, 23, 0x336699)) << Name(t);
        int w = 0, h = 0;
        EXPECT_TRUE(ReadSize(path, w, h)) << Name(t);
        EXPECT_EQ(w, 37) << Name(t);
        EXPECT_EQ(h, 23) << Name(t);
    }
}

TEST_F(PicturesTest, DecodesASolidPictureToExactlyTheAskedSize) {
    struct Case {
        int width, height, targetWidth, targetHeight;
    } cases[] = {
        {64, 48, 64, 48},     // same size
        {640, 480, 80, 60},   // exactly a JPEG eighth
        {640, 480, 100, 75},  // between scales
        {641, 479, 321, 240}, // odd sizes, non-integer ratio
        {300, 200, 1, 1},
        {20, 20, 21, 21},     // a rounding pixel larger than the source
    };
    const std::uint32_t colour = 0xC83214;
    for (PictureType t : kAllTypes) {
        for (const Case& c : cases) {
            const std::string path = Path(std::string("solid.") + Name(t));
            ASSERT_TRUE(testsupport::WriteSolid(path, t, c.width, c.height, colour));
            testsupport::Bitmap b;
            const std::string what = std::string(Name(t)) + " " + std::to_string(c.width) + "x" +
                                     std::to_string(c.height) + " -> " + std::to_string(c.targetWidth) +
                                     "x" + std::to_string(c.targetHeight);
            ASSERT_TRUE(testsupport::DecodePicture(path, c.targetWidth, c.targetHeight, b)) << what;
            ASSERT_EQ(b.width, c.targetWidth) << what;
            ASSERT_EQ(b.height, c.targetHeight) << what;
            ASSERT_EQ(b.pixels.size(), static_cast<std::size_t>(c.targetWidth) * c.targetHeight) << what;
            for (std::uint32_t p : b.pixels) ASSERT_TRUE(Near(p, colour, Tolerance(t))) << what;
        }
    }
}

// Quadrants in four colours show that rows run top-down and red and blue are not swapped.
TEST_F(PicturesTest, KeepsOrientationAndChannels) {
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    const int sizes[][4] = {{200, 120, 200, 120}, {200, 120, 50, 30}, {1000, 600, 333, 200}};
    for (PictureType t : kAllTypes) {
        for (const auto& s : sizes) {
            const std::string path = Path(std::string("quadrants.") + Name(t));
            ASSERT_TRUE(testsupport::WritePixels(path, t, s[0], s[1],
                                                 testsupport::Quadrants(s[0], s[1], red, green, blue, white)));
            testsupport::Bitmap b;
            ASSERT_TRUE(testsupport::DecodePicture(path, s[2], s[3], b)) << Name(t);
            const int qx = s[2] / 4, qy = s[3] / 4;
            const std::string what = std::string(Name(t)) + " to " + std::to_string(s[2]) + "x" + std::to_string(s[3]);
            EXPECT_TRUE(Near(At(b, qx, qy), red, Tolerance(t))) << what;
            EXPECT_TRUE(Near(At(b, 3 * qx, qy), green, Tolerance(t))) << what;
            EXPECT_TRUE(Near(At(b, qx, 3 * qy), blue, Tolerance(t))) << what;
            EXPECT_TRUE(Near(At(b, 3 * qx, 3 * qy), white, Tolerance(t))) << what;
        }
    }
}

TEST_F(PicturesTest, TellsTheTypeByContentNotByName) {
    for (PictureType t : kAllTypes) {
        // A picture of each type under a name that says another type.
        const std::string path = Path(std::string("renamed-") + Name(t) + (t == PictureType::Jpeg ? ".gif" : ".jpg"));
        ASSERT_TRUE(testsupport::WriteSolid(path, t, 30, 20, 0x20A040));
        int w = 0, h = 0;
        EXPECT_TRUE(ReadSize(path, w, h)) << Name(t);
        EXPECT_EQ(w, 30);
        testsupport::Bitmap b;
        ASSERT_TRUE(testsupport::DecodePicture(path, 15, 10, b)) << Name(t);
        EXPECT_TRUE(Near(b.pixels[0], 0x20A040, Tolerance(t))) << Name(t);
    }
}

TEST_F(PicturesTest, OpensAnyFileName) {
    const std::string path = Path("Bild \xC3\xA4\xC3\xB6\xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC.jpg");
    ASSERT_TRUE(testsupport::WriteSolid(path, 16, 8, 0x0080FF));
    int w = 0, h = 0;
    EXPECT_TRUE(ReadSize(path, w, h));
    testsupport::Bitmap b;
    EXPECT_TRUE(testsupport::DecodePicture(path, 8, 4, b));
}

// Every one of these must be refused by both calls, leaving no bitmap behind; the header
// read says why (where a reason is given here, that one).
TEST_F(PicturesTest, FilesThatAreNoLoadablePictureFailCleanly) {
    struct Case {
        std::string name;
        bool (*make)(const std::string& path);
        const char* reason = nullptr;
    } cases[] = {
        {"missing.jpg", [](const std::string&) { return true; }, "cannot read"},
        {"empty.jpg", [](const std::string& p) { return testsupport::WriteBytes(p, ""); }},
        {"text.jpg", [](const std::string& p) { return testsupport::WriteBytes(p, "not a picture at all\r\n"); },
         "not a picture"},
        {"two-bytes.bmp", [](const std::string& p) { return testsupport::WriteBytes(p, "BM"); }},
        {"signature-only.png", [](const std::string& p) { return testsupport::WriteBytes(p, "\x89PNG\r\n\x1a\n"); }},
        {"corrupt.jpg", [](const std::string& p) { return testsupport::WriteCorrupt(p, PictureType::Jpeg, 64, 64); }},
        {"corrupt.gif", [](const std::string& p) { return testsupport::WriteCorrupt(p, PictureType::Gif, 64, 64); }},
        {"corrupt.bmp", [](const std::string& p) { return testsupport::WriteCorrupt(p, PictureType::Bmp, 64, 64); }},
        {"corrupt.png", [](const std::string& p) { return testsupport::WriteCorrupt(p, PictureType::Png, 64, 64); }},
        {"huge.gif", [](const std::string& p) { return testsupport::WriteOversizedHeader(p, PictureType::Gif); },
         "too large"},
        {"huge.bmp", [](const std::string& p) { return testsupport::WriteOversizedHeader(p, PictureType::Bmp); },
         "too large"},
        {"huge.png", [](const std::string& p) { return testsupport::WriteOversizedHeader(p, PictureType::Png); },
         "too large"},
        {"past-the-work-limit.png",
         [](const std::string& p) { return testsupport::WriteClaimedSize(p, PictureType::Png, 8192, 8192); },
         "too large"},
        // A 4x4 logical screen whose first image claims 60000 x 60000: decoding it means
        // decoding that image.
        {"huge-first-image.gif",
         [](const std::string& p) {
             const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0, 0,
                                          0x2C, 0, 0, 0, 0, 0x60, 0xEA, 0x60, 0xEA, 0,
                                          2, 3, 0x4C, 0x98, 0x14, 0, 0x3B};
             return testsupport::WriteBytes(p, std::string(reinterpret_cast<const char*>(gif), sizeof gif));
         },
         "too large"},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        ASSERT_TRUE(c.make(path)) << c.name;
        testsupport::Bitmap b;
        b.width = 1;
        b.pixels.assign(4, 1);
        EXPECT_FALSE(testsupport::DecodePicture(path, 32, 32, b)) << c.name;
        EXPECT_EQ(b.width, 0) << c.name;
        EXPECT_TRUE(b.pixels.empty()) << c.name;
        // A corrupt body may pass the header read; the others must fail it already.
        if (c.name.rfind("corrupt.", 0) != 0) {
            const toolkit::PictureSize size = source_.ReadSize(path);
            EXPECT_NE(size.Failure, "") << c.name;
            if (c.reason) {
                EXPECT_EQ(size.Failure, c.reason) << c.name;
            }
        }
    }
}

// GIF and BMP are decoded at their whole size: at most 256 MB of pixels. A PNG is
// decoded row by row within a limit on its work (media/PngDecoder.h). A baseline JPEG
// decodes at a fraction of its size, so it has no such limit: one whose data ends early
// shows what it holds, the rest grey.
TEST_F(PicturesTest, AllowsUpTo256MBOfPixelsAndBaselineJpegsOfAnySize) {
    for (PictureType t : {PictureType::Jpeg, PictureType::Gif, PictureType::Bmp}) {
        const std::string path = Path(std::string("limit.") + Name(t));
        ASSERT_TRUE(testsupport::WriteClaimedSize(path, t, 8192, 8192)) << Name(t);
        int w = 0, h = 0;
        EXPECT_TRUE(ReadSize(path, w, h)) << Name(t);
        EXPECT_EQ(w, 8192);
        ASSERT_TRUE(testsupport::WriteClaimedSize(path, t, 8192, 8193)) << Name(t);
        EXPECT_EQ(ReadSize(path, w, h), t == PictureType::Jpeg) << Name(t);
    }
    // 8-bit RGBA rows of 8192 pixels cost 98370 each: 6822 of them are within 640 MB.
    const std::string png = Path("limit.png");
    ASSERT_TRUE(testsupport::WriteClaimedSize(png, PictureType::Png, 8192, 6822));
    int pw = 0, ph = 0;
    EXPECT_TRUE(ReadSize(png, pw, ph));
    EXPECT_EQ(ph, 6822);
    ASSERT_TRUE(testsupport::WriteClaimedSize(png, PictureType::Png, 8192, 6823));
    EXPECT_FALSE(ReadSize(png, pw, ph));
    const std::string path = Path("huge.jpg");
    ASSERT_TRUE(testsupport::WriteOversizedHeader(path, PictureType::Jpeg));
    int w = 0, h = 0;
    ASSERT_TRUE(ReadSize(path, w, h));
    EXPECT_EQ(w, 60000);
    testsupport::Bitmap b;
    ASSERT_TRUE(testsupport::DecodePicture(path, 32, 32, b));
    EXPECT_EQ(At(b, 31, 31), 0x808080u);
}

TEST_F(PicturesTest, RefusesTargetSizesThatAreEmptyOrTooLarge) {
    const std::string path = Path("small.png");
    ASSERT_TRUE(testsupport::WriteSolid(path, 10, 10, 0xFFFFFF));
    const int targets[][2] = {{0, 10}, {10, 0}, {-5, 10}, {60000, 60000}};
    for (const auto& t : targets) {
        testsupport::Bitmap b;
        EXPECT_FALSE(testsupport::DecodePicture(path, t[0], t[1], b)) << t[0] << "x" << t[1];
        EXPECT_TRUE(b.pixels.empty());
    }
}

// A cancel is seen by every decoder at its first progress point: the decode fails.
TEST_F(PicturesTest, ACancelledDecodeFails) {
    for (PictureType t : kAllTypes) {
        const std::string path = Path(std::string("cancel.") + Name(t));
        ASSERT_TRUE(testsupport::WriteSolid(path, t, 300, 200, 0x336699)) << Name(t);
        std::vector<std::uint32_t> pixels(150 * 100);
        for (bool cancelled : {false, true}) {
            std::atomic<bool> flag{cancelled};
            media::DecodeControl control;
            control.cancel = &flag;
            EXPECT_EQ((testsupport::DecodeFile(path, media::PixelTarget{pixels.data(), 150, 100}, &control) == media::Failure::None), !cancelled)
                << Name(t) << (cancelled ? " cancelled" : "");
        }
    }
}

TEST_F(PicturesTest, TruncatedJpegGivesWhatDecoded) {
    const std::string path = Path("truncated.jpg");
    const std::string full = Path("full.jpg");
    ASSERT_TRUE(testsupport::WriteSolid(full, 256, 256, 0x3060C0));
    const std::size_t size = testsupport::ReadBytes(full).size();
    ASSERT_TRUE(testsupport::WriteTruncated(path, PictureType::Jpeg, 256, 256, 0x3060C0, size / 2));
    testsupport::Bitmap b;
    ASSERT_TRUE(testsupport::DecodePicture(path, 128, 128, b));
    ASSERT_EQ(b.pixels.size(), 128u * 128u);
    EXPECT_TRUE(Near(At(b, 64, 2), 0x3060C0, Tolerance(PictureType::Jpeg)));
}

TEST_F(PicturesTest, TruncatedPngFails) {
    const std::string path = Path("truncated.png");
    ASSERT_TRUE(testsupport::WritePixels(path, PictureType::Png, 200, 200,
                                         testsupport::Quadrants(200, 200, 1, 2, 3, 4)));
    const std::size_t size = testsupport::ReadBytes(path).size();
    ASSERT_TRUE(testsupport::WriteTruncated(path, PictureType::Png, 200, 200, 0x102030, size / 2));
    testsupport::Bitmap b;
    EXPECT_FALSE(testsupport::DecodePicture(path, 100, 100, b));
}

TEST_F(PicturesTest, CompositesTransparencyOverBlack) {
    const std::string path = Path("alpha.png");
    // Opaque red, half-covering red, invisible white, opaque blue.
    const std::vector<std::uint32_t> pixels = {0xFFFF0000, 0x80FF0000, 0x00FFFFFF, 0xFF0000FF};
    ASSERT_TRUE(testsupport::WritePixels(path, PictureType::Png, 4, 1, pixels));
    testsupport::Bitmap b;
    ASSERT_TRUE(testsupport::DecodePicture(path, 4, 1, b));
    EXPECT_TRUE(Near(b.pixels[0], 0xFF0000, 0));
    EXPECT_TRUE(Near(b.pixels[1], 0x800000, 1));
    EXPECT_TRUE(Near(b.pixels[2], 0x000000, 0));
    EXPECT_TRUE(Near(b.pixels[3], 0x0000FF, 0));
}

// A GIF whose first image covers only part of its 4x4 logical screen: a red 2x2 square
// at (2, 2). Written by hand, LZW codes of three bits with a clear code every two.
TEST_F(PicturesTest, PlacesAGifsFirstImageOnItsLogicalScreen) {
    const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0,  // screen 4x4, 2-colour table
        0, 0, 0, 0xFF, 0, 0,                                     // black, red
        0x2C, 2, 0, 2, 0, 2, 0, 2, 0, 0,                         // image at (2,2), 2x2
        2, 3, 0x4C, 0x98, 0x14, 0,                               // clear 1 1 clear 1 1 end
        0x3B};
    const std::string path = Path("offset.gif");
    ASSERT_TRUE(testsupport::WriteBytes(path, std::string(reinterpret_cast<const char*>(gif), sizeof gif)));
    int w = 0, h = 0;
    ASSERT_TRUE(ReadSize(path, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    testsupport::Bitmap b;
    ASSERT_TRUE(testsupport::DecodePicture(path, 4, 4, b));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(b, x, y), x >= 2 && y >= 2 ? 0xFF0000u : 0u) << x << "," << y;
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
// per scan. Real encoders write a few dozen scans at most: more than 100 is no loadable
// picture, and so is one whose coefficients would take more than 160 MB. (These scans
// visit one coefficient a block each: the visit budget is tested natively.)
TEST_F(PicturesTest, RefusesJpegsWhoseDecodeTakesTooMuchMemoryOrTooManyScans) {
    struct Case {
        int size, scans;
        bool scanData, decodes;
    } cases[] = {
        {64, 1, true, true},
        {64, 100, true, true},
        {64, 101, true, false},
        {2048, 40, true, true},
        {8192, 1, false, false},  // 8192 x 8192 x 3 x 2 bytes of coefficients: 384 MB
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.size) + " with " + std::to_string(c.scans) + " scans";
        const std::string path = Path("progressive.jpg");
        ASSERT_TRUE(testsupport::WriteBytes(path, ProgressiveJpeg(c.size, c.size, c.scans, c.scanData)));
        int w = 0, h = 0;
        // Too many coefficients are known from the header; too many scans only once read.
        EXPECT_EQ(ReadSize(path, w, h), c.size < 8192) << name;
        testsupport::Bitmap b;
        EXPECT_EQ(testsupport::DecodePicture(path, 32, 32, b), c.decodes) << name;
        EXPECT_EQ(b.pixels.size(), c.decodes ? 32u * 32u : 0u) << name;

        // The work is bounded by the counters, not the clock.
        std::vector<std::uint32_t> pixels(32 * 32);
        media::DecodeControl control;
        const media::Failure failure = testsupport::DecodeFile(path, media::PixelTarget{pixels.data(), 32, 32}, &control);
        EXPECT_EQ(failure, c.decodes        ? media::Failure::None
                           : c.size < 8192 ? media::Failure::TooMuchWork
                                           : media::Failure::TooLarge)
            << name;
        EXPECT_LE(control.counters.scansRead, 101) << name;
    }
}

// A photo stored on its side with its EXIF orientation: upright in its header size and
// in its pixels, so that the fit and centre rules work on the upright picture. The four
// quadrants (red, green / blue, white) show every turn and mirror apart.
TEST_F(PicturesTest, JpegsStandUprightByTheirExifOrientation) {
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
        const std::string path = Path("oriented.jpg");
        ASSERT_TRUE(testsupport::WriteJpeg(path, w, h, pixels, testsupport::JpegOptions{95, false, orientation}));
        const bool swap = orientation >= 5;
        int rw = 0, rh = 0;
        ASSERT_TRUE(ReadSize(path, rw, rh));
        EXPECT_EQ(rw, swap ? h : w) << "orientation " << orientation;
        EXPECT_EQ(rh, swap ? w : h) << "orientation " << orientation;
        for (int scale : {1, 2}) {  // at its own size, and scaled by the box filter
            const int uw = rw / scale, uh = rh / scale;
            testsupport::Bitmap b;
            ASSERT_TRUE(testsupport::DecodePicture(path, uw, uh, b));
            for (int uy = 0; uy < 2; ++uy)
                for (int ux = 0; ux < 2; ++ux) {
                    int sy = 0, sx = 0;
                    quadrantAt(orientation, uy, ux, sy, sx);
                    EXPECT_TRUE(Near(At(b, uw / 4 + ux * uw / 2, uh / 4 + uy * uh / 2), colours[sy][sx], 8))
                        << "orientation " << orientation << " 1/" << scale << ", upright quadrant " << uy << ux;
                }
        }
    }
}

// A missing, damaged or out-of-range tag means the picture stands as stored.
TEST_F(PicturesTest, AnExifOrientationThatCannotBeReadMeansAsStored) {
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
    };
    const std::string plain = Path("plain.jpg");
    ASSERT_TRUE(testsupport::WriteJpeg(plain, 64, 32, testsupport::Quadrants(64, 32, 1, 2, 3, 4)));
    const std::string bytes = testsupport::ReadBytes(plain);
    for (const Case& c : cases) {
        // The APP1 segment right after the start of image.
        const std::size_t length = c.segment.size() + 2;
        const std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                 static_cast<char>(length & 0xFF) + c.segment;
        const std::string path = Path("exif.jpg");
        ASSERT_TRUE(testsupport::WriteBytes(path, bytes.substr(0, 2) + app1 + bytes.substr(2)));
        int rw = 0, rh = 0;
        ASSERT_TRUE(ReadSize(path, rw, rh)) << c.name;
        EXPECT_EQ(rw, c.width) << c.name;
        testsupport::Bitmap b;
        EXPECT_TRUE(testsupport::DecodePicture(path, rw, rh, b)) << c.name;
    }
}

// Print workflows write CMYK, some as YCCK; Adobe's marker means the stored values are
// inverted (Photoshop's way: 255 is no ink). Each decodes to the colours its inks make.
TEST_F(PicturesTest, DecodesCmykAndYcckJpegs) {
    struct Ink {
        std::uint32_t c, m, y, k, rgb;
    } inks[4] = {{0, 255, 255, 0, 0xFF0000}, {255, 0, 255, 0, 0x00FF00},
                 {255, 255, 0, 0, 0x0000FF}, {0, 0, 0, 128, 0x7F7F7F}};
    struct Case {
        const char* name;
        bool ycck, adobe;
    } cases[] = {{"CMYK, Adobe's marker", false, true}, {"CMYK, no marker", false, false}, {"YCCK", true, true}};
    const int w = 64, h = 64;
    for (const Case& c : cases) {
        std::vector<std::uint32_t> stored(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Ink& ink = inks[(y >= h / 2) * 2 + (x >= w / 2)];
                auto v = [&](std::uint32_t amount) { return c.adobe ? 255 - amount : amount; };
                stored[y * w + x] = (v(ink.c) << 24) | (v(ink.m) << 16) | (v(ink.y) << 8) | v(ink.k);
            }
        const std::string path = Path("cmyk.jpg");
        ASSERT_TRUE(testsupport::WriteCmykJpeg(path, w, h, stored, c.ycck, c.adobe)) << c.name;
        testsupport::Bitmap b;
        ASSERT_TRUE(testsupport::DecodePicture(path, 32, 32, b)) << c.name;
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(Near(At(b, 8 + (q % 2) * 16, 8 + (q / 2) * 16), inks[q].rgb, 8)) << c.name << ", quadrant " << q;
    }
}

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

}  // namespace
