// GIF decoding against files written with giflib's encoder: only the first image is read
// however many frames follow, interlaced and transparent images give their own pixels,
// the image lies where it says on its screen, damaged or cut files do no harm, and each
// failure says why.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "MediaTesting.h"
#include "media/PictureDecoders.h"
#include "media/PictureHeader.h"
#include "tests/support/GifWriter.h"

namespace {

using media::Failure;
using mediatest::DecodeBytes;
using mediatest::DecodeFile;
using mediatest::Picture;
using mediatest::Same;
using mediatest::Scaled;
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
Picture Expected(const GifPicture& gif) {
    Picture screen{gif.width, gif.height, std::vector<std::uint32_t>(static_cast<std::size_t>(gif.width) * gif.height, 0)};
    const GifImage& image = gif.images[0];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int sx = image.left + x, sy = image.top + y;
            if (sx >= gif.width || sy >= gif.height) continue;
            const std::uint8_t index = image.indices[static_cast<std::size_t>(y) * image.width + x];
            const bool clear = image.control && index == image.transparent;
            screen.pixels[static_cast<std::size_t>(sy) * gif.width + sx] = clear ? 0 : gif.palette[index];
        }
    return screen;
}

GifPicture OneImage(int width, int height, GifImage image) {
    GifPicture gif;
    gif.width = width;
    gif.height = height;
    gif.palette = kPalette;
    gif.images = {std::move(image)};
    return gif;
}

class GifDecoderTest : public ::testing::Test {
protected:
    // Writes the GIF to a file and decodes it from there; the picture, empty on a failure.
    Picture Decode(const GifPicture& gif, int width, int height, media::DecodeCounters* counters = nullptr) {
        const std::string bytes = testsupport::EncodeGif(gif);
        EXPECT_FALSE(bytes.empty());
        return DecodeWritten(bytes, width, height, counters);
    }
    Picture DecodeWritten(const std::string& bytes, int width, int height, media::DecodeCounters* counters = nullptr) {
        const mediatest::Decoded d = DecodeFile(dir_.Write("picture.gif", bytes), width, height);
        if (counters) *counters = d.counters;
        return d.failure == Failure::None ? Picture(d) : Picture();
    }
    mediatest::TempDir dir_;
};

// Only the first frame is ever shown: a file of a thousand large frames after it costs
// what the first frame alone costs, in bytes read, rows decoded and memory held.
TEST_F(GifDecoderTest, ReadsNothingAfterTheFirstImage) {
    const int size = 1000;
    GifPicture gif = OneImage(size, size, Pattern(size, size));
    const std::string one = testsupport::EncodeGif(gif);
    // Then a thousand frames of one colour, about 2 KB each, as long animations often are.
    GifImage next;
    next.width = next.height = size;
    next.indices.assign(static_cast<std::size_t>(size) * size, 3);
    next.control = true;
    next.transparent = 0;
    gif.images.push_back(next);
    gif.repeatLast = 999;
    const std::string many = testsupport::EncodeGif(gif);
    ASSERT_GT(many.size(), one.size() + 1000000);

    media::DecodeCounters first, all;
    const auto alone = DecodeWritten(one, 250, 250, &first);
    const auto followed = DecodeWritten(many, 250, 250, &all);
    ASSERT_FALSE(alone.pixels.empty());
    ASSERT_FALSE(followed.pixels.empty());
    EXPECT_TRUE(Same(followed, alone));
    EXPECT_TRUE(Same(followed, Scaled(Expected(gif), 250, 250)));

    EXPECT_EQ(all.imagesRead, 1);
    EXPECT_EQ(all.rowsDecoded, size);
    EXPECT_GT(all.bytesRead, 0u);
    EXPECT_LE(all.bytesRead, one.size());
    EXPECT_EQ(all.workingBytes, first.workingBytes);
    // Far less than one frame's colour indices: rows stream through the scaler.
    EXPECT_LT(all.workingBytes, static_cast<std::size_t>(size) * size / 4);
}

// Interlaced rows come in four passes; a transparent index is black, whatever colour
// its table gives it, but only from the graphic control extension right before the
// image. Heights below 8 leave passes empty.
TEST_F(GifDecoderTest, InterlacedAndTransparentImagesGiveTheirOwnPixels) {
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
                GifImage image = Pattern(37, height);
                image.interlaced = interlaced;
                GifImage second = Pattern(37, height);
                (c.onSecondImage ? second : image).control = c.control;
                (c.onSecondImage ? second : image).transparent = c.transparent;
                GifPicture gif = OneImage(37, height, image);
                const auto expected = Expected(gif);
                gif.images.push_back(second);
                const std::string what = std::string(c.name) + (interlaced ? ", interlaced" : "") + ", height " +
                                         std::to_string(height);
                EXPECT_TRUE(Same(Decode(gif, 37, height), expected)) << what;
                // Scaled, interlaced rows are summed in another order: within a step.
                const int w = 13, h = (height + 2) / 3;
                EXPECT_TRUE(Same(Decode(gif, w, h), Scaled(expected, w, h), interlaced ? 1 : 0))
                    << what << ", scaled";
            }
}

// The first image may cover part of its logical screen, or reach past it: the rest of
// the screen is black and what lies outside it is not shown.
TEST_F(GifDecoderTest, PlacesTheFirstImageOnItsScreen) {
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
            GifImage image = Pattern(c.width, c.height);
            image.left = c.left;
            image.top = c.top;
            image.interlaced = interlaced;
            const GifPicture gif = OneImage(40, 30, image);
            const std::string what = std::string(c.name) + (interlaced ? ", interlaced" : "");
            const auto expected = Expected(gif);
            EXPECT_TRUE(Same(Decode(gif, 40, 30), expected)) << what;
            EXPECT_TRUE(Same(Decode(gif, 16, 12), Scaled(expected, 16, 12), interlaced ? 1 : 0))
                << what << ", scaled";
        }
}

// A GIF whose first image covers only part of its 4x4 logical screen: a red 2x2 square
// at (2, 2). Written by hand, LZW codes of three bits with a clear code every two.
TEST_F(GifDecoderTest, PlacesAHandWrittenImageOnItsScreen) {
    const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0,  // screen 4x4, 2-colour table
        0, 0, 0, 0xFF, 0, 0,                                     // black, red
        0x2C, 2, 0, 2, 0, 2, 0, 2, 0, 0,                         // image at (2,2), 2x2
        2, 3, 0x4C, 0x98, 0x14, 0,                               // clear 1 1 clear 1 1 end
        0x3B};
    const auto d = DecodeBytes(std::string(reinterpret_cast<const char*>(gif), sizeof gif), 4, 4);
    ASSERT_EQ(d.failure, Failure::None);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(d.At(x, y), x >= 2 && y >= 2 ? 0xFF0000u : 0u) << x << "," << y;
}

// A file cut anywhere, or with its compressed data spoilt, fails or gives what could be
// decoded; a cut inside the image keeps the rows before it and leaves the rest black.
TEST_F(GifDecoderTest, DamagedAndCutFilesFailOrGiveWhatDecoded) {
    for (bool interlaced : {false, true}) {
        // giflib reads the compressed data in blocks of up to 255 bytes, and a block cut
        // short is lost whole: this picture takes several blocks.
        GifImage image = Noise(64, 64);
        image.interlaced = interlaced;
        const GifPicture gif = OneImage(64, 64, image);
        const std::string bytes = testsupport::EncodeGif(gif);
        ASSERT_GT(bytes.size(), 4 * 255u);
        const auto expected = Expected(gif);

        for (std::size_t keep = 6; keep < bytes.size(); keep += 5) {  // from the signature on
            const Failure f = DecodeBytes(bytes.substr(0, keep), 32, 32).failure;
            EXPECT_TRUE(f == Failure::None || f == Failure::Damaged) << keep << ": " << media::FailureText(f);
        }
        // Cut halfway through the image data: plain, the upper rows are there and the
        // bottom row is black; interlaced, the rows of the first pass are there.
        const Picture cut = DecodeWritten(bytes.substr(0, bytes.size() * 6 / 10), 64, 64);
        ASSERT_FALSE(cut.pixels.empty()) << (interlaced ? "interlaced" : "plain");
        auto row = [](const Picture& p, int y) {
            return Picture{p.width, 1, {p.pixels.begin() + y * p.width, p.pixels.begin() + (y + 1) * p.width}};
        };
        EXPECT_TRUE(Same(row(cut, 0), row(expected, 0)));
        EXPECT_TRUE(Same(row(cut, 63), Picture{64, 1, std::vector<std::uint32_t>(64, 0)}));
        EXPECT_TRUE(Same(row(cut, 8), row(expected, 8)));

        // Spoilt compressed data, byte by byte past the colour table.
        const std::size_t data = 13 + 3 * 8 + 10;
        for (std::size_t at = data; at + 1 < bytes.size(); at += 3) {
            std::string spoilt = bytes;
            spoilt[at] = static_cast<char>(spoilt[at] ^ 0x5A);
            const Failure f = DecodeBytes(spoilt, 32, 32).failure;
            EXPECT_TRUE(f == Failure::None || f == Failure::Damaged) << at << ": " << media::FailureText(f);
        }
    }
}

// Files whose structure is wrong say why they are no loadable picture.
TEST_F(GifDecoderTest, BrokenFilesSayWhyTheyFail) {
    const std::string header = std::string("GIF89a\x04\x00\x04\x00", 10);
    const std::string table = std::string("\x80\x00\x00", 3) + std::string("\x00\x00\x00\xFF\x00\x00", 6);
    const std::string descriptor = std::string("\x2C\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10);
    const std::string pixels = std::string("\x02\x03\x4C\x98\x14\x00", 6);  // a few codes, then the end
    struct Case {
        const char* name;
        std::string bytes;
        Failure failure;
    } cases[] = {
        {"the whole picture", header + table + descriptor + pixels + ";", Failure::None},
        {"no colour table anywhere", header + std::string("\x00\x00\x00", 3) + descriptor + pixels + ";",
         Failure::Damaged},
        {"LZW code size above 8", header + table + descriptor + std::string("\x09\x02\x00\x00\x00", 5) + ";",
         Failure::Damaged},
        {"image data cut before its first row", header + table + descriptor + std::string("\x02", 1),
         Failure::Damaged},
        {"the trailer before any image", header + table + ";", Failure::Damaged},
        {"an image of no rows", header + table + std::string("\x2C\x00\x00\x00\x00\x04\x00\x00\x00\x00", 10) + pixels,
         Failure::Damaged},
        {"a signature alone", "GIF89a", Failure::Damaged},
        {"GIF88a", "GIF88a" + header.substr(6) + table + descriptor + pixels + ";", Failure::NotAPicture},
        // A 4x4 logical screen whose first image claims 60000 x 60000: decoding it means
        // decoding that image.
        {"a first image of 60000 x 60000",
         header + table + std::string("\x2C\x00\x00\x00\x00\x60\xEA\x60\xEA\x00", 10) + pixels + ";",
         Failure::TooLarge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeBytes(c.bytes, 4, 4).failure, c.failure) << c.name;
    }
}

// The screen around the image is black, made by the scaler without a row of black
// pixels: only the image's rows are handed to it.
TEST_F(GifDecoderTest, MakesTheScreenAroundTheImageAtLittleCost) {
    const std::string header = std::string("GIF89a\x00\x10\x00\x10\x80\x00\x00", 13);  // 4096 x 4096
    const std::string table = std::string("\x00\x00\x00\xFF\x00\x00", 6);
    auto image = [](int top, bool interlaced) {  // 2x2 at (0, top)
        return std::string("\x2C\x00\x00", 3) + static_cast<char>(top & 0xFF) + static_cast<char>(top >> 8) +
               std::string("\x02\x00\x02\x00", 4) + (interlaced ? '\x40' : '\x00');
    };
    const std::string pixels = std::string("\x02\x03\x4C\x98\x14\x00", 6);
    struct Case {
        const char* name;
        std::string bytes;
        Failure failure;
        int rows;  // handed to the scaler
    } cases[] = {
        {"an image at the top", header + table + image(0, false) + pixels + ";", Failure::None, 2},
        {"an image at row 3840", header + table + image(3840, false) + pixels + ";", Failure::None, 2},
        {"an interlaced image at row 3840", header + table + image(3840, true) + pixels + ";", Failure::None, 2},
        {"no image data", header + table + image(3840, false) + std::string("\x02\x00", 2) + ";", Failure::Damaged, 0},
    };
    for (const Case& c : cases) {
        const auto d = DecodeBytes(c.bytes, 16, 16);
        EXPECT_EQ(d.failure, c.failure) << c.name;
        EXPECT_EQ(d.counters.rowsDecoded, c.rows) << c.name;
    }
}

// The header reader walks at most kGifMaxHeaderBlocks extensions and data sub-blocks
// before the first image, and so does the decoder: a file of more, however small they
// are, is refused as too much work, after reading little more than that many blocks.
TEST_F(GifDecoderTest, WalksAtMostItsLimitOfBlocksBeforeTheFirstImage) {
    const int limit = media::kGifMaxHeaderBlocks;
    const std::string screen = std::string("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xFF\x00\x00", 6);
    const std::string image = std::string("\x2C\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10) + "\x02\x03\x4C\x98\x14" +
                              std::string(1, '\0') + ";";
    auto repeated = [](const std::string& piece, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += piece;
        return out;
    };
    const std::string empty = std::string("\x21\xFE\x00", 3);  // an empty comment
    auto comment = [&](int subBlocks) { return "\x21\xFE" + repeated(std::string("\x01*", 2), subBlocks) + '\0'; };
    struct Case {
        const char* name;
        std::string head, pattern;  // the file: head, then pattern over and over
        std::uint64_t size;
        Failure failure;
        bool cancelled;
    } cases[] = {
        {"empty extensions up to the limit", screen + repeated(empty, limit) + image, "", 0, Failure::None, false},
        {"one more", screen + repeated(empty, limit + 1) + image, "", 0, Failure::TooMuchWork, false},
        {"a comment of one-byte sub-blocks up to the limit", screen + comment(limit - 1) + image, "", 0, Failure::None,
         false},
        {"one more", screen + comment(limit) + image, "", 0, Failure::TooMuchWork, false},
        {"16 MB of empty extensions", screen, empty, 16u << 20, Failure::TooMuchWork, false},
        {"16 MB of one-byte sub-blocks", screen + "\x21\xFE", std::string("\x01*", 2), 16u << 20,
         Failure::TooMuchWork, false},
        {"the same, cancelled", screen + "\x21\xFE", std::string("\x01*", 2), 16u << 20, Failure::Cancelled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mediatest::Walked walked = mediatest::HeaderAndDecode(c.head, c.pattern, c.size, c.cancelled);
        EXPECT_EQ(walked.header, c.failure);
        EXPECT_EQ(walked.decode, c.failure);
        // Three bytes a block at the most, and what the readers buffer; the decode walks
        // them twice (the header, then giflib).
        EXPECT_LE(walked.headerBytes, 3ull * (limit + 1) + 64 * 1024);
        EXPECT_LE(walked.decodeBytes, 2 * (3ull * (limit + 1) + 64 * 1024));
    }
}

// giflib reads every data sub-block that follows an image's last row: a cancel is seen
// among them, however many there are.
TEST_F(GifDecoderTest, ACancelIsSeenInARunOfSubBlocks) {
    // An image of 16 x 16 whose data goes on without end: 16 MB of one-byte sub-blocks
    // after its last code, instead of its end and the file's.
    std::string gif = testsupport::EncodeGif(OneImage(16, 16, Pattern(16, 16)));
    ASSERT_EQ(gif.substr(gif.size() - 2), std::string("\0;", 2));
    gif.resize(gif.size() - 2);
    mediatest::RepeatingSource file(gif, std::string("\x01\x00", 2), 16u << 20);
    std::atomic<bool> cancel{false};
    mediatest::CancellingSource cancelling(file, 1u << 20, cancel);
    EXPECT_EQ(mediatest::Decode(cancelling, 16, 16, &cancel).failure, Failure::Cancelled);
    EXPECT_LE(file.BytesGiven(), (1u << 20) + 64 * 1024 + 4096);  // and what the readers buffer
}

// A cancel is seen before the first record and between rows.
TEST_F(GifDecoderTest, ACancelledDecodeSaysSo) {
    const std::string bytes = testsupport::EncodeGif(OneImage(300, 200, Noise(300, 200)));
    for (bool cancelled : {false, true}) {
        std::atomic<bool> flag{cancelled};
        EXPECT_EQ(DecodeBytes(bytes, 150, 100, &flag).failure, cancelled ? Failure::Cancelled : Failure::None);
    }
}

}  // namespace
