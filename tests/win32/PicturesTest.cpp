// PNG and BMP as the programs read them, against real files written by the fixture
// writers, at several sizes and target sizes, and the files that must fail without harm;
// pictures opened through the Windows file source by any name. The decoders of media/ and
// the header reader are tested natively (tests/media).
#include "win32/platform/WinPictureSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/PngDecoder.h"
#include "support/PictureDecoding.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "tests/support/ScaleCases.h"

namespace {

using testsupport::ExtensionOf;
using testsupport::PictureType;
using testsupport::TempDir;

// The types these tests read.
const PictureType kTypes[] = {PictureType::Bmp, PictureType::Png};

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
    for (PictureType t : kTypes) {
        const std::string path = Path(std::string("size.") + ExtensionOf(t));
        ASSERT_TRUE(testsupport::WriteSolid(path, t, 37, 23, 0x336699)) << ExtensionOf(t);
        int w = 0, h = 0;
        EXPECT_TRUE(ReadSize(path, w, h)) << ExtensionOf(t);
        EXPECT_EQ(w, 37) << ExtensionOf(t);
        EXPECT_EQ(h, 23) << ExtensionOf(t);
    }
}

TEST_F(PicturesTest, DecodesASolidPictureToExactlyTheAskedSize) {
    const std::uint32_t colour = 0xC83214;
    for (PictureType t : kTypes) {
        for (const testsupport::ScaleCase& c : testsupport::kScaleCases) {
            const std::string path = Path(std::string("solid.") + ExtensionOf(t));
            ASSERT_TRUE(testsupport::WriteSolid(path, t, c.width, c.height, colour));
            testsupport::Bitmap b;
            const std::string what = std::string(ExtensionOf(t)) + " " + std::to_string(c.width) + "x" +
                                     std::to_string(c.height) + " -> " + std::to_string(c.targetWidth) +
                                     "x" + std::to_string(c.targetHeight);
            ASSERT_TRUE(testsupport::DecodePicture(path, c.targetWidth, c.targetHeight, b)) << what;
            ASSERT_EQ(b.width, c.targetWidth) << what;
            ASSERT_EQ(b.height, c.targetHeight) << what;
            ASSERT_EQ(b.pixels.size(), static_cast<std::size_t>(c.targetWidth) * c.targetHeight) << what;
            for (std::uint32_t p : b.pixels) ASSERT_TRUE(Near(p, colour, 0)) << what;
        }
    }
}

// Quadrants in four colours show that rows run top-down and red and blue are not swapped.
TEST_F(PicturesTest, KeepsOrientationAndChannels) {
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    const int sizes[][4] = {{200, 120, 200, 120}, {200, 120, 50, 30}, {1000, 600, 333, 200}};
    for (PictureType t : kTypes) {
        for (const auto& s : sizes) {
            const std::string path = Path(std::string("quadrants.") + ExtensionOf(t));
            ASSERT_TRUE(testsupport::WritePixels(path, t, s[0], s[1],
                                                 testsupport::Quadrants(s[0], s[1], red, green, blue, white)));
            testsupport::Bitmap b;
            ASSERT_TRUE(testsupport::DecodePicture(path, s[2], s[3], b)) << ExtensionOf(t);
            const int qx = s[2] / 4, qy = s[3] / 4;
            const std::string what = std::string(ExtensionOf(t)) + " to " + std::to_string(s[2]) + "x" + std::to_string(s[3]);
            EXPECT_TRUE(Near(At(b, qx, qy), red, 0)) << what;
            EXPECT_TRUE(Near(At(b, 3 * qx, qy), green, 0)) << what;
            EXPECT_TRUE(Near(At(b, qx, 3 * qy), blue, 0)) << what;
            EXPECT_TRUE(Near(At(b, 3 * qx, 3 * qy), white, 0)) << what;
        }
    }
}

TEST_F(PicturesTest, TellsTheTypeByContentNotByName) {
    for (PictureType t : kTypes) {
        // A picture of each type under a name that says another type.
        const std::string path = Path(std::string("renamed-") + ExtensionOf(t) + ".jpg");
        ASSERT_TRUE(testsupport::WriteSolid(path, t, 30, 20, 0x20A040));
        int w = 0, h = 0;
        EXPECT_TRUE(ReadSize(path, w, h)) << ExtensionOf(t);
        EXPECT_EQ(w, 30);
        testsupport::Bitmap b;
        ASSERT_TRUE(testsupport::DecodePicture(path, 15, 10, b)) << ExtensionOf(t);
        EXPECT_TRUE(Near(b.pixels[0], 0x20A040, 0)) << ExtensionOf(t);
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
        {"corrupt.bmp", [](const std::string& p) { return testsupport::WriteCorrupt(p, PictureType::Bmp, 64, 64); }},
        {"corrupt.png", [](const std::string& p) { return testsupport::WriteCorrupt(p, PictureType::Png, 64, 64); }},
        {"huge.bmp", [](const std::string& p) { return testsupport::WriteOversizedHeader(p, PictureType::Bmp); },
         "too large"},
        {"huge.png", [](const std::string& p) { return testsupport::WriteOversizedHeader(p, PictureType::Png); },
         "too large"},
        {"past-the-work-limit.png",
         [](const std::string& p) { return testsupport::WriteClaimedSize(p, PictureType::Png, 8192, 8192); },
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

// BMP is decoded at its whole size: at most 256 MB of pixels. A PNG is decoded row by
// row within a limit on its work (media/PngDecoder.h): so many rows of 8192 8-bit RGBA
// pixels.
TEST_F(PicturesTest, AllowsUpTo256MBOfPixelsAndPngsWithinTheirWorkLimit) {
    const int pngRows = static_cast<int>(media::kPngMaxDecodeCost / media::PngDecodeCost(8192, 1, 6, 8, false));
    const struct {
        PictureType type;
        int height;
        bool allowed;
    } cases[] = {{PictureType::Bmp, 8192, true}, {PictureType::Bmp, 8193, false},
                 {PictureType::Png, pngRows, true}, {PictureType::Png, pngRows + 1, false}};
    for (const auto& c : cases) {
        const std::string path = Path(std::string("limit.") + ExtensionOf(c.type));
        ASSERT_TRUE(testsupport::WriteClaimedSize(path, c.type, 8192, c.height)) << ExtensionOf(c.type);
        int w = 0, h = 0;
        EXPECT_EQ(ReadSize(path, w, h), c.allowed) << ExtensionOf(c.type) << " " << c.height;
        if (c.allowed) {
            EXPECT_EQ(h, c.height);
        }
    }
}

// A cancel is seen by every decoder at its first progress point: the decode fails.
TEST_F(PicturesTest, ACancelledDecodeFails) {
    for (PictureType t : kTypes) {
        const std::string path = Path(std::string("cancel.") + ExtensionOf(t));
        ASSERT_TRUE(testsupport::WriteSolid(path, t, 300, 200, 0x336699)) << ExtensionOf(t);
        std::vector<std::uint32_t> pixels(150 * 100);
        for (bool cancelled : {false, true}) {
            std::atomic<bool> flag{cancelled};
            media::DecodeControl control;
            control.cancel = &flag;
            EXPECT_EQ((testsupport::DecodeFile(path, media::PixelTarget{pixels.data(), 150, 100}, &control) == media::Failure::None), !cancelled)
                << ExtensionOf(t) << (cancelled ? " cancelled" : "");
        }
    }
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

}  // namespace
