// The area-average scaler: its weights per axis, and what it makes of known rows.
#include "win32/box_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using win32::BoxScaler;

// Runs the scaler over rows of 0x00RRGGBB pixels (sent as B,G,R,X with X = 0xFF).
std::vector<std::uint32_t> Scale(const std::vector<std::uint32_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<std::uint32_t> out;
    BoxScaler scaler(sw, sh, dw, dh, out);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(sw) * 4);
    for (int y = 0; y < sh; ++y) {
        EXPECT_FALSE(scaler.Finished());
        for (int x = 0; x < sw; ++x) {
            const std::uint32_t p = src[static_cast<std::size_t>(y) * sw + x];
            row[4 * x] = static_cast<std::uint8_t>(p);
            row[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<std::uint8_t>(p >> 16);
            row[4 * x + 3] = 0xFF;
        }
        scaler.PushRow(row.data());
    }
    EXPECT_TRUE(scaler.Finished());
    return out;
}

TEST(BoxScaleAxis, WeightsCoverEachDestinationExactly) {
    const int sizes[][2] = {{3, 2}, {2, 4}, {5, 5}, {7, 3}, {1920, 1080}, {3000, 1920},
                            {1, 7}, {7, 1}, {100000, 3}, {13, 17}};
    for (const auto& s : sizes) {
        const BoxScaler::Axis axis = BoxScaler::MakeAxis(s[0], s[1]);
        ASSERT_EQ(axis.first.size(), static_cast<std::size_t>(s[1]));
        // In order and without gaps: each run starts at or before the end of the last.
        int reached = 0, previousFirst = 0;
        for (int i = 0; i < s[1]; ++i) {
            const auto* w = axis.weights.data() + axis.offset[i];
            EXPECT_EQ(std::accumulate(w, w + axis.count[i], 0u), BoxScaler::WeightOne)
                << s[0] << "->" << s[1] << " at " << i;
            EXPECT_GE(axis.first[i], previousFirst);
            EXPECT_LE(axis.first[i], reached);
            EXPECT_LE(axis.first[i] + axis.count[i], s[0]);
            previousFirst = axis.first[i];
            reached = std::max(reached, axis.first[i] + axis.count[i]);
        }
        EXPECT_EQ(reached, s[0]);
    }
}

TEST(BoxScaleAxis, ThreeToTwoSplitsTheMiddlePixel) {
    const BoxScaler::Axis axis = BoxScaler::MakeAxis(3, 2);
    EXPECT_EQ(axis.first, (std::vector<int>{0, 1}));
    EXPECT_EQ(axis.count, (std::vector<int>{2, 2}));
    EXPECT_EQ(axis.weights, (std::vector<std::uint16_t>{21845, 10923, 10923, 21845}));
}

TEST(BoxScale, AveragesTheAreaEachPixelCovers) {
    struct Case {
        int sw, sh, dw, dh;
        std::vector<std::uint32_t> src, expected;
    } cases[] = {
        // 3 -> 2 across: (2/3 a + 1/3 b), (1/3 b + 2/3 c), red channel.
        {3, 1, 2, 1, {0x000000, 0x5A0000, 0xB40000}, {0x1E0000, 0x960000}},
        // 4 -> 3 down, green channel: 15, 90, 165.
        {1, 4, 1, 3, {0x000000, 0x003C00, 0x007800, 0x00B400}, {0x000F00, 0x005A00, 0x00A500}},
        // 2x2 -> 1x1: the mean of each channel, kept apart.
        {2, 2, 1, 1, {0x100000, 0x000020, 0x003000, 0x400040}, {0x140C18}},
        // Enlarging 2 -> 4: every source pixel twice.
        {2, 1, 4, 1, {0x0000FF, 0xFF0000}, {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000}},
        // Same size: unchanged, and the X byte never leaks into the result.
        {2, 1, 2, 1, {0x123456, 0xABCDEF}, {0x123456, 0xABCDEF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scale(c.src, c.sw, c.sh, c.dw, c.dh), c.expected)
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(BoxScale, KeepsAUniformColourExactAtAnyRatio) {
    const int sizes[][4] = {{640, 480, 100, 75}, {641, 479, 320, 240}, {7, 5, 3, 2},
                            {2, 2, 3, 5}, {300, 1, 1, 1}, {1, 300, 17, 299}};
    for (const auto& s : sizes) {
        const std::uint32_t colour = 0xFEC801;
        const auto out = Scale(std::vector<std::uint32_t>(static_cast<std::size_t>(s[0]) * s[1], colour),
                               s[0], s[1], s[2], s[3]);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(s[2]) * s[3]);
        for (std::uint32_t p : out) ASSERT_EQ(p, colour) << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3];
    }
}

}  // namespace
