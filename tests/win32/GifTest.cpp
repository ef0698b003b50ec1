// GIF decoding against files written with giflib's encoder: only the first image is read
// however many frames follow, interlaced and transparent images give their own pixels,
// the image lies where it says on its screen, and damaged or cut files do no harm.
#include "win32/platform/WinPictureSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/GifWriter.h"
#include "support/PictureDecoding.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "media/BoxScaler.h"

namespace {

using testsupport::GifImage;
using testsupport::GifPicture;

const std::vector<std::uint32_t> kPalette = {0xD04020, 0x20A040, 0x2040D0, 0xF0F0F0, 0x808000, 0x10E0E0};

// An image whose every row and column differs, so a row out of place shows.
GifImage Pattern(int width, int height) {
    GifImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.indices.push_back(static_cast<std::uint8_t>((x + 2 * y + x * y) % 6));
    return image;
}

// Colour indices that compress poorly, so that a small picture spans many data blocks.
GifImage Noise(int width, int height) {
    GifImage image = Pattern(width, height);
    std::uint32_t seed = 12345;
    for (std::uint8_t& index : image.indices) index = static_cast<std::uint8_t>(((seed = seed * 1664525u + 1013904223u) >> 24) % 6);
    return image;
}

// What the first image should show: its colours where it lies on the screen, black
// around it and where it is transparent.
std::vector<std::uint32_t> Expected(const GifPicture& gif) {
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(gif.width) * gif.height, 0);
    const GifImage& image = gif.images[0];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int sx = image.left + x, sy = image.top + y;
            if (sx >= gif.width || sy >= gif.height) continue;
            const std::uint8_t index = image.indices[static_cast<std::size_t>(y) * image.width + x];
            const bool clear = image.control && index == image.transparent;
            screen[static_cast<std::size_t>(sy) * gif.width + sx] = clear ? 0 : gif.palette[index];
        }
    return screen;
}

// The reference at another size: the expected screen through the box filter, top-down.
std::vector<std::uint32_t> Scaled(const std::vector<std::uint32_t>& screen, int width, int height, int toWidth,
                                  int toHeight) {
    std::vector<std::uint32_t> out;
    media::BoxScaler scaler(width, height, toWidth, toHeight, out);
    for (int y = 0; y < height; ++y)
        scaler.PushRow(reinterpret_cast<const std::uint8_t*>(screen.data() + static_cast<std::size_t>(y) * width));
    return out;
}

// Each channel within tolerance, the top byte clear; names the first pixel that is not.
::testing::AssertionResult SamePixels(const std::vector<std::uint32_t>& actual,
                                      const std::vector<std::uint32_t>& expected, int width, int tolerance) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " pixels, expected " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (int shift : {0, 8, 16, 24}) {
            const int a = static_cast<int>((actual[i] >> shift) & 0xFF), e = static_cast<int>((expected[i] >> shift) & 0xFF);
            if (std::abs(a - e) > (shift == 24 ? 0 : tolerance)) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d,%d) is %08X, expected %08X", static_cast<int>(i % width),
                              static_cast<int>(i / width), actual[i], expected[i]);
                return ::testing::AssertionFailure() << text;
            }
        }
    return ::testing::AssertionSuccess();
}

class GifTest : public ::testing::Test {
protected:
    // Decodes path to width x height; the pixels, empty when the decode failed.
    std::vector<std::uint32_t> Decode(const std::string& path, int width, int height,
                                      media::DecodeCounters* counters = nullptr) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);
        media::DecodeControl control;
        const bool ok = (testsupport::DecodeFile(path, media::PixelTarget{pixels.data(), width, height}, &control) == media::Failure::None);
        if (counters) *counters = control.counters;
        return ok ? pixels : std::vector<std::uint32_t>();
    }
    testsupport::TempDir dir_;
};

// Only the first frame is ever shown: a file of a thousand large frames after it costs
// what the first frame alone costs, in bytes read, rows decoded and memory held.
TEST_F(GifTest, ReadsNothingAfterTheFirstImage) {
    const int size = 1000;
    GifPicture gif;
    gif.width = gif.height = size;
    gif.palette = kPalette;
    gif.images = {Pattern(size, size)};
    const std::string one = dir_.File("one-frame.gif");
    ASSERT_TRUE(testsupport::WriteGif(one, gif));
    // Then a thousand frames of one colour, about 2 KB each, as long animations often are.
    GifImage next;
    next.width = next.height = size;
    next.indices.assign(static_cast<std::size_t>(size) * size, 3);
    next.control = true;
    next.transparent = 0;
    gif.images.push_back(next);
    gif.repeatLast = 999;
    const std::string many = dir_.File("many-frames.gif");
    ASSERT_TRUE(testsupport::WriteGif(many, gif));
    const std::size_t oneSize = testsupport::ReadBytes(one).size();
    ASSERT_GT(testsupport::ReadBytes(many).size(), oneSize + 1000000);

    media::DecodeCounters first, all;
    const auto alone = Decode(one, 250, 250, &first);
    const auto followed = Decode(many, 250, 250, &all);
    ASSERT_FALSE(alone.empty());
    ASSERT_FALSE(followed.empty());
    EXPECT_TRUE(SamePixels(followed, alone, 250, 0));
    EXPECT_TRUE(SamePixels(followed, Scaled(Expected(gif), size, size, 250, 250), 250, 0));

    EXPECT_EQ(all.imagesRead, 1);
    EXPECT_EQ(all.rowsDecoded, size);
    EXPECT_GT(all.bytesRead, 0u);
    EXPECT_LE(all.bytesRead, oneSize);
    EXPECT_EQ(all.workingBytes, first.workingBytes);
    // Far less than one frame's colour indices: rows stream through the scaler.
    EXPECT_LT(all.workingBytes, static_cast<std::size_t>(size) * size / 4);
}

// Interlaced rows come in four passes; a transparent index is black, whatever colour
// its table gives it, but only from the graphic control extension right before the
// image. Heights below 8 leave passes empty.
TEST_F(GifTest, InterlacedAndTransparentImagesGiveTheirOwnPixels) {
    struct Control {
        const char* name;
        bool control;
        int transparent;
        bool onSecondImage;  // the extension belongs to the next image
    } controls[] = {{"no extension", false, -1, false},
                    {"extension, nothing transparent", true, -1, false},
                    {"index 3 transparent", true, 3, false},
                    {"index 3 transparent in the second image", true, 3, true}};
    const int heights[] = {1, 2, 5, 8, 29};
    for (const Control& c : controls)
        for (bool interlaced : {false, true})
            for (int height : heights) {
                GifPicture gif;
                gif.width = 37;
                gif.height = height;
                gif.palette = kPalette;
                GifImage image = Pattern(37, height);
                image.interlaced = interlaced;
                GifImage second = Pattern(37, height);
                (c.onSecondImage ? second : image).control = c.control;
                (c.onSecondImage ? second : image).transparent = c.transparent;
                gif.images = {image, second};
                const std::string what = std::string(c.name) + (interlaced ? ", interlaced" : "") + ", height " +
                                         std::to_string(height);
                const std::string path = dir_.File("picture.gif");
                ASSERT_TRUE(testsupport::WriteGif(path, gif)) << what;
                GifPicture first = gif;
                first.images.resize(1);
                const auto expected = Expected(first);
                EXPECT_TRUE(SamePixels(Decode(path, 37, height), expected, 37, 0)) << what;
                // Scaled, interlaced rows are summed in another order: within a step.
                const int w = 13, h = (height + 2) / 3;
                EXPECT_TRUE(SamePixels(Decode(path, w, h), Scaled(expected, 37, height, w, h), w, interlaced ? 1 : 0))
                    << what << ", scaled";
            }
}

// The first image may cover part of its logical screen, or reach past it: the rest of
// the screen is black and what lies outside it is not shown.
TEST_F(GifTest, PlacesTheFirstImageOnItsScreen) {
    struct Case {
        const char* name;
        int left, top, width, height;
    } cases[] = {
        {"inside", 10, 5, 20, 12},
        {"the whole screen", 0, 0, 40, 30},
        {"past the right and bottom edges", 25, 18, 30, 25},
        {"beyond the screen", 45, 35, 8, 8},
    };
    for (const Case& c : cases)
        for (bool interlaced : {false, true}) {
            GifPicture gif;
            gif.width = 40;
            gif.height = 30;
            gif.palette = kPalette;
            GifImage image = Pattern(c.width, c.height);
            image.left = c.left;
            image.top = c.top;
            image.interlaced = interlaced;
            gif.images = {image};
            const std::string what = std::string(c.name) + (interlaced ? ", interlaced" : "");
            const std::string path = dir_.File("placed.gif");
            ASSERT_TRUE(testsupport::WriteGif(path, gif)) << what;
            const auto expected = Expected(gif);
            EXPECT_TRUE(SamePixels(Decode(path, 40, 30), expected, 40, 0)) << what;
            EXPECT_TRUE(SamePixels(Decode(path, 16, 12), Scaled(expected, 40, 30, 16, 12), 16, interlaced ? 1 : 0))
                << what << ", scaled";
        }
}

// A file cut anywhere, or with its compressed data spoilt, fails or gives what could be
// decoded; a cut inside the image keeps the rows before it and leaves the rest black.
TEST_F(GifTest, DamagedAndCutFilesFailOrGiveWhatDecoded) {
    for (bool interlaced : {false, true}) {
        GifPicture gif;
        // giflib reads the compressed data in blocks of up to 255 bytes, and a block cut
        // short is lost whole: this picture takes several blocks.
        gif.width = gif.height = 64;
        gif.palette = kPalette;
        GifImage image = Noise(64, 64);
        image.interlaced = interlaced;
        gif.images = {image};
        const std::string bytes = testsupport::EncodeGif(gif);
        ASSERT_GT(bytes.size(), 4 * 255u);
        const auto expected = Expected(gif);
        const std::string path = dir_.File("cut.gif");

        for (std::size_t keep = 0; keep < bytes.size(); keep += 5) {
            ASSERT_TRUE(testsupport::WriteBytes(path, bytes.substr(0, keep)));
            Decode(path, 32, 32);  // no crash and no hang; what it gives is checked below
        }
        // Cut halfway through the image data: plain, the upper rows are there and the
        // bottom row is black; interlaced, the rows of the first pass are there.
        ASSERT_TRUE(testsupport::WriteBytes(path, bytes.substr(0, bytes.size() * 6 / 10)));
        const auto cut = Decode(path, 64, 64);
        ASSERT_FALSE(cut.empty()) << (interlaced ? "interlaced" : "plain");
        const std::size_t last = 63 * 64;
        EXPECT_TRUE(SamePixels({cut.begin(), cut.begin() + 64}, {expected.begin(), expected.begin() + 64}, 64, 0));
        EXPECT_TRUE(SamePixels({cut.begin() + last, cut.end()}, std::vector<std::uint32_t>(64, 0), 64, 0));
        EXPECT_TRUE(SamePixels({cut.begin() + 8 * 64, cut.begin() + 9 * 64},
                               {expected.begin() + 8 * 64, expected.begin() + 9 * 64}, 64, 0));

        // Spoilt compressed data, byte by byte past the colour table.
        const std::size_t data = 13 + 3 * 8 + 10;
        for (std::size_t at = data; at + 1 < bytes.size(); at += 3) {
            std::string spoilt = bytes;
            spoilt[at] = static_cast<char>(spoilt[at] ^ 0x5A);
            ASSERT_TRUE(testsupport::WriteBytes(path, spoilt));
            Decode(path, 32, 32);
        }
    }
}

// Files whose structure is wrong where the header read does not look: no loadable
// picture, and no crash.
TEST_F(GifTest, BrokenStructureIsNoPicture) {
    const std::string header = std::string("GIF89a\x04\x00\x04\x00", 10);
    const std::string table = std::string("\x80\x00\x00", 3) + std::string("\x00\x00\x00\xFF\x00\x00", 6);
    const std::string descriptor = std::string("\x2C\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10);
    const std::string pixels = std::string("\x02\x03\x4C\x98\x14\x00", 6);  // a few codes, then the end
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no colour table anywhere", header + std::string("\x00\x00\x00", 3) + descriptor + pixels + ";"},
        {"LZW code size above 8", header + table + descriptor + std::string("\x09\x02\x00\x00\x00", 5) + ";"},
        {"image data cut before its first row", header + table + descriptor + std::string("\x02", 1)},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.File("broken.gif");
        ASSERT_TRUE(testsupport::WriteBytes(path, c.bytes)) << c.name;
        EXPECT_TRUE(Decode(path, 4, 4).empty()) << c.name;
    }
}

}  // namespace
