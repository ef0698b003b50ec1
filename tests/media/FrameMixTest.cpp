// A fade's pixel work: the rectangle where two frames differ, and the mix over it.
#include "media/FrameMix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using media::PixelRect;

constexpr int kW = 37, kH = 23;

// Each case changes a few pixels of a flat picture and expects left and top inclusive, right and
// bottom exclusive; no change gives the empty rectangle.
TEST(FrameMix, TheChangedRectangleHoldsEveryPixelThatDiffersAndNoMore) {
    struct Case {
        std::vector<std::pair<int, int>> changed;  // x, y
        PixelRect expected;
    };
    // Pixels (5,7) and (20,3) give left 5, top 3, right 20 + 1 and bottom 7 + 1, though neither
    // lies on a corner of that rectangle.
    const Case cases[] = {
        {{}, {}},
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{kW - 1, kH - 1}}, {kW - 1, kH - 1, kW, kH}},
        {{{5, 7}, {20, 3}}, {5, 3, 21, 8}},
        {{{kW - 1, 0}, {0, kH - 1}}, {0, 0, kW, kH}},
        {{{9, 11}, {9, 12}, {30, 11}}, {9, 11, 31, 13}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> a(kW * kH, 0x102030), b = a;
        // The flip turns 0x102030 into 0x102130. A pixel listed twice would flip back, so a case
        // must name each one once.
        for (const auto& [x, y] : c.changed) b[y * kW + x] ^= 0x000100;
        EXPECT_EQ(media::ChangedRect(a.data(), b.data(), kW, kH), c.expected)
            << c.changed.size() << " pixels changed, the first at " << (c.changed.empty() ? -1 : c.changed[0].first);
    }
}

TEST(FrameMix, EachByteIsMixedByItsWeightInsideTheRectangleOnly) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> from(kW * kH), to(kW * kH);
    for (auto& p : from) p = random();
    for (auto& p : to) p = random();
    const PixelRect rect{3, 2, 30, 20};
    // Weight 0 must give the first frame exactly and 256 the second; 255 still keeps a trace of
    // the first.
    for (const int weight : {0, 1, 77, 128, 255, 256}) {
        for (const bool inPlace : {false, true}) {
            // In place, out is a copy of from, so from stays intact for working out the expected
            // values after the mix.
            std::vector<std::uint32_t> out = inPlace ? from : std::vector<std::uint32_t>(kW * kH, 0xDEADBEEF);
            const std::vector<std::uint32_t> before = out;
            media::MixRect(out.data(), inPlace ? out.data() : from.data(), to.data(), kW, rect, weight);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const int i = y * kW + x;
                    const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                    std::uint32_t want = before[i];
                    if (inside) {
                        want = 0;
                        for (int shift = 0; shift < 32; shift += 8) {
                            const std::uint32_t f = (from[i] >> shift) & 0xFF, t = (to[i] >> shift) & 0xFF;
                            // The sum is at most 255 * 256, so no byte spills into the next. The
                            // shift rounds down: 200 and 100 at weight 77 give 43500 >> 8 = 169.
                            want |= ((f * (256 - weight) + t * weight) >> 8) << shift;
                        }
                    }
                    ASSERT_EQ(out[i], want) << "weight " << weight << (inPlace ? " in place" : "") << " at " << x << ","
                                            << y;
                }
            }
        }
    }
    std::vector<std::uint32_t> copy(kW * kH, 0);
    media::CopyRect(copy.data(), to.data(), kW, rect);
    // The rectangle's first and last pixels are copied; those just past its right and bottom edges
    // stay zero.
    EXPECT_EQ(copy[2 * kW + 3], to[2 * kW + 3]);
    EXPECT_EQ(copy[19 * kW + 29], to[19 * kW + 29]);
    EXPECT_EQ(copy[19 * kW + 30], 0u);
    EXPECT_EQ(copy[20 * kW + 29], 0u);
}

}  // namespace
