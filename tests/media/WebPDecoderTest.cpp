// The WebP decoder, through the programs' decoders: against dwebp's decode of the fixtures
// the build writes with libwebp's tools (lossy, lossless, each with and without alpha, and
// an animation's first frame, on its canvas over black), smaller sizes through libwebp's
// own scaler, files cut short, headers that claim more than the limits, cancels and read
// errors.
#include "media/WebPDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "MediaTesting.h"
#include "media/PictureDecoders.h"

namespace {

using media::Failure;
using mediatest::DecodeBytes;
using mediatest::Picture;

std::string Fixture(const std::string& name) {
    return mediatest::ReadFile(std::string(WEBP_FIXTURE_DIR) + "/" + name + ".webp");
}

Picture Reference(const std::string& name) {
    Picture p;
    EXPECT_TRUE(mediatest::ReadPam(std::string(WEBP_FIXTURE_DIR) + "-decoded/" + name + ".pam", p)) << name;
    return p;
}

// An animation's first frame drawn at (left, top) on a black canvas.
Picture OnCanvas(const Picture& frame, int width, int height, int left, int top) {
    Picture canvas{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            canvas.pixels[static_cast<std::size_t>(top + y) * width + left + x] = frame.At(x, y);
    return canvas;
}

struct Case {
    const char* name;
    int tolerance;  // libwebp multiplies alpha in with its own rounding
    int canvasWidth = 0, canvasHeight = 0, left = 0, top = 0;  // an animation's first frame
};
const Case kCases[] = {
    {"lossy", 0},
    {"lossless", 0},
    {"lossy-alpha", 1},
    {"lossless-alpha", 1},
    {"flat", 0},
    {"animated", 0},
    {"animated-offset", 0, 80, 60, 20, 10},
};

Picture Expected(const Case& c) {
    const Picture reference = Reference(c.name);
    return c.canvasWidth ? OnCanvas(reference, c.canvasWidth, c.canvasHeight, c.left, c.top) : reference;
}

TEST(WebPDecoder, DecodesEveryKindAsDwebpDoes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string webp = Fixture(c.name);
        const Picture expected = Expected(c);
        int width = 0, height = 0;
        ASSERT_EQ(mediatest::ReadSize(webp, width, height), Failure::None);
        EXPECT_EQ(width, expected.width);
        EXPECT_EQ(height, expected.height);
        const auto decoded = DecodeBytes(webp, expected.width, expected.height);
        ASSERT_EQ(decoded.failure, Failure::None);
        EXPECT_TRUE(mediatest::Same(decoded, expected, c.tolerance));
        EXPECT_LE(decoded.counters.bytesRead, webp.size());
    }
}

// The mean difference of two pictures of one size, over every channel.
double MeanDifference(const Picture& a, const Picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF));
    return sum / (3.0 * static_cast<double>(a.pixels.size()));
}

// Smaller sizes come of libwebp's own area-averaging scaler, as dwebp -scale gives them: a
// picture of one colour stays exactly that colour at any size, and the others come close
// to the box scaler's reduction of the full decode (a lossy picture's colour planes are
// scaled before they are converted, which moves its pixels a few steps). An animation's
// frame lies where the canvas's scale puts it.
TEST(WebPDecoder, SmallerSizesComeOfLibwebpsScaler) {
    const std::string flat = Fixture("flat");
    for (const auto& size : {std::pair<int, int>{63, 47}, std::pair<int, int>{32, 24}, std::pair<int, int>{7, 5},
                             std::pair<int, int>{1, 1}}) {
        const auto decoded = DecodeBytes(flat, size.first, size.second);
        ASSERT_EQ(decoded.failure, Failure::None);
        EXPECT_TRUE(mediatest::Same(decoded, Picture{size.first, size.second,
                                                       std::vector<std::uint32_t>(decoded.pixels.size(), 0x3C8AD2)}))
            << size.first << "x" << size.second;
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Picture expected = Expected(c);
        for (const int divisor : {2, 3}) {
            const int width = (expected.width + divisor - 1) / divisor, height = (expected.height + divisor - 1) / divisor;
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            const auto decoded = DecodeBytes(Fixture(c.name), width, height);
            ASSERT_EQ(decoded.failure, Failure::None);
            if (!c.canvasWidth) {
                EXPECT_TRUE(mediatest::Same(decoded, Reference(std::string(c.name) + "-" + std::to_string(divisor)),
                                              c.tolerance));
                EXPECT_LT(MeanDifference(decoded, mediatest::Scaled(expected, width, height)), 4.0);
                continue;
            }
            // Inside the frame's scaled edges its picture, outside black.
            const int left = c.left / divisor, top = c.top / divisor, right = (c.left + 30) / divisor,
                      bottom = (c.top + 20) / divisor;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool inside = x >= left && x < right && y >= top && y < bottom;
                    const bool outside = x < left - 1 || x > right || y < top - 1 || y > bottom;
                    if (outside) {
                        ASSERT_EQ(decoded.At(x, y), 0u) << "at (" << x << ", " << y << ")";
                    }
                    if (inside) {
                        ASSERT_NE(decoded.At(x, y), 0u) << "at (" << x << ", " << y << ")";
                    }
                }
        }
    }
}

// A file cut short shows the rows it holds and the rest black; one cut before its first
// row is damaged.
TEST(WebPDecoder, AFileCutShortShowsItsRowsAndTheRestBlack) {
    for (const char* name : {"lossy", "lossless"}) {
        SCOPED_TRACE(name);
        const std::string webp = Fixture(name);
        const Picture reference = Reference(name);
        const auto decoded = DecodeBytes(webp.substr(0, webp.size() * 3 / 4), reference.width, reference.height);
        ASSERT_EQ(decoded.failure, Failure::None);
        const int rows = decoded.counters.rowsDecoded;
        EXPECT_GT(rows, 0);
        EXPECT_LT(rows, reference.height);
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x)
                ASSERT_EQ(decoded.At(x, y), y < rows ? reference.At(x, y) : 0u) << "at (" << x << ", " << y << ")";
        EXPECT_EQ(DecodeBytes(webp.substr(0, 40), reference.width, reference.height).failure, Failure::Damaged);
    }
}

// --- Headers of the test's own ---

std::string Le(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
}

std::string Riff(const std::string& chunks) { return "RIFF" + Le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WEBP" + chunks; }

std::string Chunk(const std::string& type, const std::string& data) {
    return type + Le(static_cast<std::uint32_t>(data.size()), 4) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// A lossless bitstream's header: its signature, 14 bits each of width and height less one,
// no alpha, version 0; then a few bytes of nothing.
std::string Lossless(int width, int height) {
    const std::uint32_t bits = static_cast<std::uint32_t>(width - 1) | (static_cast<std::uint32_t>(height - 1) << 14);
    return Chunk("VP8L", "\x2F" + Le(bits, 4) + std::string(8, '\0'));
}

// A lossy key frame's header: frame tag, start code, 14-bit width and height.
std::string Lossy(int width, int height) {
    return Chunk("VP8 ", std::string("\x50\x01\x00\x9D\x01\x2A", 6) + Le(static_cast<std::uint32_t>(width), 2) +
                             Le(static_cast<std::uint32_t>(height), 2) + std::string(8, '\0'));
}

// The extended header: flags (alpha 0x10, animation 0x02), the canvas less one in 24 bits.
std::string Extended(int flags, int width, int height) {
    return Chunk("VP8X", Le(static_cast<std::uint32_t>(flags), 4) + Le(static_cast<std::uint32_t>(width - 1), 3) +
                             Le(static_cast<std::uint32_t>(height - 1), 3));
}

// An animation frame: place (halved, as stored), size less one, duration, flags, then the
// bitstream.
std::string Frame(int left, int top, int width, int height, const std::string& bitstream) {
    return Chunk("ANMF", Le(static_cast<std::uint32_t>(left / 2), 3) + Le(static_cast<std::uint32_t>(top / 2), 3) +
                             Le(static_cast<std::uint32_t>(width - 1), 3) + Le(static_cast<std::uint32_t>(height - 1), 3) +
                             Le(100, 3) + std::string(1, '\0') + bitstream);
}

// Headers that claim more than the limits are refused before anything is decoded: a
// canvas of 16384 x 16384 in a tiny file, a lossless picture of 16384 x 16384 or of 36 MP
// (past 32M pixels held whole), a lossy one of 16383 x 16383 (past 64M pixels).
TEST(WebPDecoder, HeadersThatClaimTooMuchAreRefused) {
    struct Case {
        const char* name;
        std::string webp;
    } cases[] = {
        {"huge canvas", Riff(Extended(0x02, 16384, 16384) + Chunk("ANIM", std::string(6, '\0')) +
                             Frame(0, 0, 16, 16, Lossless(16, 16)))},
        {"huge still canvas", Riff(Extended(0, 16384, 16384) + Lossless(16384, 16384))},
        {"lossless of 16384 x 16384", Riff(Lossless(16384, 16384))},
        {"lossless of 6000 x 6000", Riff(Lossless(6000, 6000))},
        {"lossy of 16383 x 16383", Riff(Lossy(16383, 16383))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        EXPECT_EQ(mediatest::ReadSize(c.webp, width, height), Failure::TooLarge);
        const auto decoded = DecodeBytes(c.webp, 16, 16);
        EXPECT_EQ(decoded.failure, Failure::TooLarge);
        EXPECT_EQ(decoded.counters.bytesRead, 0u);
    }
    // Within the limits: a lossy picture of 8000 x 8000 and a lossless one of 32M pixels.
    int width = 0, height = 0;
    EXPECT_EQ(mediatest::ReadSize(Riff(Lossy(8000, 8000)), width, height), Failure::None);
    EXPECT_EQ(mediatest::ReadSize(Riff(Lossless(8192, 4096)), width, height), Failure::None);
}

// libwebp holds the whole file while it decodes: a file past kWebPMaxFileBytes, as far as
// its container says it reaches, is refused by its header, before a byte is held; one at
// the limit decodes, reading no more than its picture needs.
TEST(WebPDecoder, FilesPastTheByteLimitAreRefusedByTheirHeader) {
    const std::uint64_t limit = media::kWebPMaxFileBytes;
    struct Case {
        const char* name;
        std::uint64_t claimed, size;  // the file's size by its container, its real size
        Failure failure;
    } cases[] = {
        {"a file of the limit", limit, limit, Failure::None},
        {"a file one byte past it", limit + 1, limit + 1, Failure::TooLarge},
        {"a container that claims 4 GB in a file of the limit", 0xFFFFFFF6ull + 8, limit, Failure::None},
        {"a container that claims the limit in a file of 1 GB", limit, 1ull << 30, Failure::None},
        {"a container that claims 4 GB in a file of 1 GB", 0xFFFFFFF6ull + 8, 1ull << 30, Failure::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string head = Fixture("flat");
        head.replace(4, 4, Le(static_cast<std::uint32_t>(c.claimed - 8), 4));
        mediatest::RepeatingSource source(head, std::string(1, '\0'), c.size);
        int width = 0, height = 0;
        EXPECT_EQ(media::PictureDecoders().ReadSize(source, width, height), c.failure);
        const auto decoded = mediatest::Decode(source, 16, 12);
        EXPECT_EQ(decoded.failure, c.failure);
        EXPECT_LE(decoded.counters.bytesRead, c.failure == Failure::None ? 1u << 20 : 0u);
    }
}

// A lossless picture of 16M pixels in a file of a few hundred bytes decodes, reading the
// file once, within the memory its size is allowed.
TEST(WebPDecoder, ALargePictureOfTinyDataIsDecodedWithinItsLimits) {
    const std::string webp = mediatest::ReadFile(WEBP_LARGE_FIXTURE);
    int width = 0, height = 0;
    ASSERT_EQ(mediatest::ReadSize(webp, width, height), Failure::None);
    EXPECT_EQ(width, 4096);
    EXPECT_LT(webp.size(), 4096u);
    const auto decoded = DecodeBytes(webp, 64, 64);
    ASSERT_EQ(decoded.failure, Failure::None);
    EXPECT_TRUE(mediatest::Same(decoded, Picture{64, 64, std::vector<std::uint32_t>(64 * 64, 0x3C8AD2)}));
    EXPECT_EQ(decoded.counters.bytesRead, webp.size());
}

// An animation whose first frame does not lie on its canvas is damaged.
TEST(WebPDecoder, AFirstFrameOffItsCanvasIsDamage) {
    const std::string frame = Fixture("lossless").substr(12);  // the VP8L chunk of a 67 x 45 picture
    for (const auto& place : {std::pair<int, int>{0, 0}, std::pair<int, int>{20, 0}}) {
        const std::string webp =
            Riff(Extended(0x02, 70, 45) + Chunk("ANIM", std::string(6, '\0')) + Frame(place.first, place.second, 67, 45, frame));
        const auto decoded = DecodeBytes(webp, 70, 45);
        EXPECT_EQ(decoded.failure, place.first == 0 ? Failure::None : Failure::Damaged)
            << "at " << place.first;
    }
}

TEST(WebPDecoder, ACancelOrAReadErrorStopsTheDecode) {
    const std::string webp = Fixture("lossy");
    const std::atomic<bool> cancel{true};
    const auto cancelled = DecodeBytes(webp, 67, 45, &cancel);
    EXPECT_EQ(cancelled.failure, Failure::Cancelled);
    EXPECT_EQ(cancelled.counters.rowsDecoded, 0);
    mediatest::FailingSource failing(webp, 0);
    EXPECT_EQ(mediatest::Decode(failing, 67, 45).failure, Failure::CannotRead);
}

}  // namespace
