// The soft background: a picture of one colour gives that colour darkened everywhere; a
// picture of two halves gives each side its half's colour, blurred into each other in the
// middle, never brighter than the darkening allows; boxes of every shape, down to one
// pixel, are filled within their bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/SoftBackground.h"

namespace {

// Owns a row-major picture and lends it out through Target, whose pointer holds only while this
// object lives and data is not resized. At masks off the top byte, so comparisons ignore it, and
// it checks no bounds.
struct Pixels {
    int width, height;
    std::vector<std::uint32_t> data;
    Pixels(int w, int h, std::uint32_t fill = 0) : width(w), height(h), data(static_cast<size_t>(w) * h, fill) {}
    media::PixelTarget Target() { return {data.data(), width, height}; }
    std::uint32_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

TEST(SoftBackground, OneColourGivesThatColourDarkenedEverywhere) {
    const std::uint32_t colour = 0xC08040;
    // Each channel is scaled on its own and rounded down by the shift: were the brightness 128,
    // 0xC0 (192) would become 192 * 128 >> 8 = 96.
    const std::uint32_t dark = ((0xC0 * media::SoftBackgroundBrightness) >> 8) << 16 |
                               ((0x80 * media::SoftBackgroundBrightness) >> 8) << 8 |
                               ((0x40 * media::SoftBackgroundBrightness) >> 8);
    const struct {
        int pw, ph, bw, bh;
    } cases[] = {{100, 60, 400, 300}, {30, 90, 1024, 768}, {1440, 1080, 1920, 1080}, {5, 5, 1, 1}, {1, 1, 17, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " over " << c.bw << "x" << c.bh);
        // The fill gives away pixels left unwritten: its red 0x34 is below its green 0x56, while
        // the darkened colour's red is never below its green.
        Pixels picture(c.pw, c.ph, 0xFF000000u | colour), background(c.bw, c.bh, 0x12345678);
        media::MakeSoftBackground(picture.Target(), background.Target());
        // Counted rather than expected one by one, so a failure gives one message instead of up to
        // 1920 * 1080.
        int wrong = 0;
        for (int y = 0; y < c.bh; ++y)
            for (int x = 0; x < c.bw; ++x) wrong += background.At(x, y) != dark;
        EXPECT_EQ(wrong, 0) << std::hex << background.At(0, 0) << " not " << dark;
    }
}

TEST(SoftBackground, EachSideTakesItsHalfsColourBlurredIntoTheOtherInTheMiddle) {
    Pixels picture(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) picture.data[static_cast<size_t>(y) * 200 + x] = x < 100 ? 0xE00000 : 0x0000E0;
    Pixels background(800, 300);
    media::MakeSoftBackground(picture.Target(), background.Target());
    const int top = static_cast<int>((0xE0 * media::SoftBackgroundBrightness) >> 8);
    for (int y : {0, 150, 299}) {
        SCOPED_TRACE(y);
        // Columns 0 and 799 lie farthest from the seam, where none of the other half's colour may
        // arrive; column 400 is the first one right of it.
        const std::uint32_t left = background.At(0, y), right = background.At(799, y), middle = background.At(400, y);
        EXPECT_EQ(left, static_cast<std::uint32_t>(top) << 16);
        EXPECT_EQ(right, static_cast<std::uint32_t>(top));
        EXPECT_GT(Red(middle), top / 4);
        EXPECT_GT(Blue(middle), top / 4);
        EXPECT_EQ(Green(middle), 0);
        // Smooth: no step between neighbours larger than a few levels.
        for (int x = 1; x < 800; ++x) {
            // Red goes from top at the left to 0 at the right, so this bound spreads the fall over
            // at least top / 4 columns.
            EXPECT_LE(std::abs(Red(background.At(x, y)) - Red(background.At(x - 1, y))), 4) << x;
            EXPECT_LE(Red(background.At(x, y)), top) << x;
        }
    }
}

TEST(SoftBackground, NothingHappensWithoutPixels) {
    // The fill of 7 must outlast a null picture and one of zero width; the call with a null
    // background has only to return.
    Pixels picture(10, 10, 0xFFFFFF), background(10, 10, 7);
    media::MakeSoftBackground({nullptr, 10, 10}, background.Target());
    media::MakeSoftBackground(picture.Target(), {nullptr, 10, 10});
    media::MakeSoftBackground({picture.data.data(), 0, 10}, background.Target());
    EXPECT_EQ(background.At(5, 5), 7u);
}

}  // namespace
