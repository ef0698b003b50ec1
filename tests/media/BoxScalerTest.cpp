// The area-average scaler: its weights per axis, and what it makes of known rows.
#include "media/BoxScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <vector>

namespace {

using media::BoxScaler;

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

namespace {

// The upright picture by the orientation tag's own definition: where stored row 0 and
// column 0 end up. Independent of the scaler's mapping, which works the other way round.
std::vector<std::uint32_t> Upright(const std::vector<std::uint32_t>& s, int w, int h, int orientation, int& uw,
                                   int& uh) {
    const bool swap = orientation >= 5;
    uw = swap ? h : w;
    uh = swap ? w : h;
    std::vector<std::uint32_t> u(s.size());
    for (int y = 0; y < uh; ++y)
        for (int x = 0; x < uw; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;                    // row 0 top, column 0 right
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;    // row 0 bottom, column 0 right
                case 4: sy = h - 1 - y; break;                    // row 0 bottom, column 0 left
                case 5: sx = y; sy = x; break;                    // row 0 left, column 0 top
                case 6: sx = y; sy = h - 1 - x; break;            // row 0 right, column 0 top
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;    // row 0 right, column 0 bottom
                case 8: sx = w - 1 - y; sy = x; break;            // row 0 left, column 0 bottom
                default: break;
            }
            u[static_cast<std::size_t>(y) * uw + x] = s[static_cast<std::size_t>(sy) * w + sx];
        }
    return u;
}

std::vector<std::uint32_t> ScaleWith(const std::vector<std::uint32_t>& src, int sw, int sh, int ow, int oh,
                                     int orientation, BoxScaler::RowOrder order, const std::vector<int>& rowOrder) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(ow) * oh, 0xDEADBEEF);
    BoxScaler scaler(sw, sh, out.data(), ow, oh, orientation, order);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(sw) * 4);
    for (int y : rowOrder) {
        for (int x = 0; x < sw; ++x) {
            const std::uint32_t p = src[static_cast<std::size_t>(y) * sw + x];
            row[4 * x] = static_cast<std::uint8_t>(p);
            row[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<std::uint8_t>(p >> 16);
            row[4 * x + 3] = 0x77;
        }
        scaler.PushRowAt(y, row.data());
    }
    EXPECT_TRUE(scaler.Finished());
    return out;
}

std::vector<int> TopDownRows(int n) {
    std::vector<int> rows(static_cast<std::size_t>(n));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// A GIF's interlaced passes: every 8th row from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
std::vector<int> InterlacedRows(int n) {
    std::vector<int> rows;
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < n; y += step) rows.push_back(y);
    return rows;
}

std::vector<std::uint32_t> Noise(int w, int h) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    std::uint32_t seed = 99;
    for (auto& v : p) v = (seed = seed * 1664525u + 1013904223u) >> 8;
    return p;
}

TEST(BoxScale, TurnsThePictureUprightForEveryOrientation) {
    const int w = 5, h = 3;
    std::vector<std::uint32_t> src(w * h);
    for (int i = 0; i < w * h; ++i) src[i] = static_cast<std::uint32_t>(0x010203 * (i + 1));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        int uw = 0, uh = 0;
        const auto expected = Upright(src, w, h, orientation, uw, uh);
        EXPECT_EQ(ScaleWith(src, w, h, uw, uh, orientation, BoxScaler::RowOrder::TopDown, TopDownRows(h)), expected)
            << "orientation " << orientation;
        EXPECT_EQ(ScaleWith(src, w, h, uw, uh, orientation, BoxScaler::RowOrder::Any, InterlacedRows(h)), expected)
            << "orientation " << orientation << ", rows in any order";
        // Scaled and turned: the same as scaling first, then turning.
        const auto scaled = Scale(Noise(40, 24), 40, 24, 10, 6);
        int sw = 0, sh = 0;
        const auto turned = Upright(scaled, 10, 6, orientation, sw, sh);
        EXPECT_EQ(ScaleWith(Noise(40, 24), 40, 24, sw, sh, orientation, BoxScaler::RowOrder::TopDown, TopDownRows(24)),
                  turned)
            << "orientation " << orientation << ", scaled";
    }
}

// Black rows taken as such give what pushing rows of black pixels gives: a run of them in
// the middle (in order), and the rest at the finish (in either order), shrinking or
// enlarging, turned or not.
TEST(BoxScale, BlackRowsAreRowsOfBlackPixels) {
    const int sizes[][4] = {{40, 30, 16, 12}, {13, 17, 13, 17}, {9, 7, 20, 15}, {50, 64, 7, 3}};
    for (const auto& s : sizes)
        for (BoxScaler::RowOrder order : {BoxScaler::RowOrder::TopDown, BoxScaler::RowOrder::Any})
            for (int given : {0, 1, s[1] / 3, s[1] - 1, s[1]})
                for (int orientation : {1, 6}) {
                    const auto src = Noise(s[0], s[1]);
                    const int ow = orientation == 6 ? s[3] : s[2], oh = orientation == 6 ? s[2] : s[3];
                    std::vector<std::uint32_t> finished(static_cast<std::size_t>(ow) * oh, 0xDEADBEEF);
                    std::vector<std::uint32_t> pushed = finished;
                    BoxScaler a(s[0], s[1], finished.data(), ow, oh, orientation, order);
                    BoxScaler b(s[0], s[1], pushed.data(), ow, oh, orientation, order);
                    const std::vector<std::uint8_t> black(static_cast<std::size_t>(s[0]) * 4, 0);
                    // In order, rows given / 3 to given / 2 are black too.
                    const bool topDown = order == BoxScaler::RowOrder::TopDown;
                    const int blackFrom = topDown ? given / 3 : given, blackTo = topDown ? given / 2 : given;
                    for (int y = 0; y < s[1]; ++y) {
                        const auto* row = reinterpret_cast<const std::uint8_t*>(src.data() + static_cast<std::size_t>(y) * s[0]);
                        const bool blank = y >= given || (y >= blackFrom && y < blackTo);
                        if (y == blackFrom && blackTo > blackFrom) a.PushBlackRows(blackTo - blackFrom);
                        if (!blank) a.PushRowAt(y, row);
                        b.PushRowAt(y, blank ? black.data() : row);
                    }
                    a.FinishWithBlack();
                    EXPECT_TRUE(a.Finished());
                    EXPECT_EQ(finished, pushed) << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3] << ", "
                                                << given << " rows given, orientation " << orientation
                                                << (order == BoxScaler::RowOrder::Any ? ", any order" : "");
                }
}

// Rows in interlaced order give the picture that rows top to bottom give, within the
// rounding of the other order of the two passes.
TEST(BoxScale, RowsInAnyOrderGiveTheSamePicture) {
    const int sizes[][4] = {{97, 61, 30, 19}, {64, 64, 64, 64}, {13, 40, 13, 7}, {20, 9, 41, 20}};
    for (const auto& s : sizes) {
        const auto src = Noise(s[0], s[1]);
        const auto inOrder = Scale(src, s[0], s[1], s[2], s[3]);
        const auto interlaced =
            ScaleWith(src, s[0], s[1], s[2], s[3], 1, BoxScaler::RowOrder::Any, InterlacedRows(s[1]));
        ASSERT_EQ(interlaced.size(), inOrder.size());
        for (std::size_t i = 0; i < inOrder.size(); ++i)
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((inOrder[i] >> shift) & 0xFF);
                const int b = static_cast<int>((interlaced[i] >> shift) & 0xFF);
                ASSERT_LE(std::abs(a - b), 1) << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3] << " at " << i;
            }
        ASSERT_EQ(interlaced[0] >> 24, 0u);
    }
}

}  // namespace
