// The soft background: the picture sampled onto a coarse grid as it covers the box, three
// passes of a box blur there (near enough a Gaussian), darkened, then stretched over the
// box bilinearly, a row of the grid at a time. Red and blue go through each blend in one
// multiply, green in another, as 8-bit weights that add up to 256.
#include "media/SoftBackground.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace media {

namespace {

// The grid: one cell for every Cell x Cell pixels of the box.
constexpr int Cell = 16;
// Samples a cell takes from the picture, each way.
constexpr int Samples = 4;

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {  // w of 256 towards b
    const std::uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return rb | g;
}

// One pass of a box blur of radius r along a line of n values, step apart, edges held.
void BlurLine(std::uint32_t* line, int n, std::ptrdiff_t step, int r, std::vector<std::uint32_t>& copy) {
    copy.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) copy[static_cast<std::size_t>(i)] = line[i * step];
    const std::uint32_t count = static_cast<std::uint32_t>(2 * r + 1);
    std::uint32_t sr = 0, sg = 0, sb = 0;
    auto at = [&](int i) { return copy[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]; };
    for (int i = -r; i <= r; ++i) {
        const std::uint32_t p = at(i);
        sr += (p >> 16) & 0xFF;
        sg += (p >> 8) & 0xFF;
        sb += p & 0xFF;
    }
    for (int i = 0; i < n; ++i) {
        line[i * step] = ((sr / count) << 16) | ((sg / count) << 8) | (sb / count);
        const std::uint32_t out = at(i - r), in = at(i + r + 1);
        sr += ((in >> 16) & 0xFF) - ((out >> 16) & 0xFF);
        sg += ((in >> 8) & 0xFF) - ((out >> 8) & 0xFF);
        sb += (in & 0xFF) - (out & 0xFF);
    }
}

// Where each of n outputs falls between the grid's cells (cells of size apart): the cell
// before it and the weight, of 256, of the one after.
void Positions(int n, int cells, std::vector<int>& first, std::vector<std::uint32_t>& weight) {
    first.resize(static_cast<std::size_t>(n));
    weight.resize(static_cast<std::size_t>(n));
    const double size = static_cast<double>(n) / cells;
    for (int i = 0; i < n; ++i) {
        const double at = std::clamp((i + 0.5) / size - 0.5, 0.0, static_cast<double>(cells - 1));
        const int c = std::min(static_cast<int>(at), cells - 1);
        first[static_cast<std::size_t>(i)] = c;
        weight[static_cast<std::size_t>(i)] = c + 1 < cells ? static_cast<std::uint32_t>((at - c) * 256.0) : 0;
    }
}

}  // namespace

void MakeSoftBackground(const PixelTarget& picture, const PixelTarget& background) {
    if (!picture.pixels || !background.pixels || picture.width <= 0 || picture.height <= 0 || background.width <= 0 ||
        background.height <= 0)
        return;
    const int gw = std::max(1, (background.width + Cell - 1) / Cell), gh = std::max(1, (background.height + Cell - 1) / Cell);
    // The picture covering the box, centred: box pixel (x, y) shows picture pixel
    // ((x - ox) / scale, (y - oy) / scale).
    const double scale = std::max(static_cast<double>(background.width) / picture.width,
                                  static_cast<double>(background.height) / picture.height);
    const double ox = (background.width - picture.width * scale) / 2, oy = (background.height - picture.height * scale) / 2;
    const double cellWidth = static_cast<double>(background.width) / gw, cellHeight = static_cast<double>(background.height) / gh;

    std::vector<std::uint32_t> grid(static_cast<std::size_t>(gw) * gh);
    for (int gy = 0; gy < gh; ++gy) {
        for (int gx = 0; gx < gw; ++gx) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int sy = 0; sy < Samples; ++sy) {
                const double y = ((gy + (sy + 0.5) / Samples) * cellHeight - oy) / scale;
                const int py = std::clamp(static_cast<int>(y), 0, picture.height - 1);
                const std::uint32_t* row = picture.pixels + static_cast<std::size_t>(py) * picture.width;
                for (int sx = 0; sx < Samples; ++sx) {
                    const double x = ((gx + (sx + 0.5) / Samples) * cellWidth - ox) / scale;
                    const std::uint32_t p = row[std::clamp(static_cast<int>(x), 0, picture.width - 1)];
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            }
            constexpr std::uint32_t n = Samples * Samples;
            grid[static_cast<std::size_t>(gy) * gw + gx] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
        }
    }

    // A blur of about a fortieth of the box's longer side, each way.
    const int radius = std::max(1, std::max(gw, gh) / 40);
    std::vector<std::uint32_t> copy;
    for (int pass = 0; pass < 3; ++pass) {
        for (int gy = 0; gy < gh; ++gy) BlurLine(&grid[static_cast<std::size_t>(gy) * gw], gw, 1, radius, copy);
        for (int gx = 0; gx < gw; ++gx) BlurLine(&grid[static_cast<std::size_t>(gx)], gh, gw, radius, copy);
    }
    for (std::uint32_t& p : grid) p = Blend(0, p, SoftBackgroundBrightness);

    // Stretched over the box: each grid row across the box's width once, then every box
    // row a blend of the two grid rows around it.
    std::vector<int> cx, cy;
    std::vector<std::uint32_t> wx, wy;
    Positions(background.width, gw, cx, wx);
    Positions(background.height, gh, cy, wy);
    std::vector<std::uint32_t> wide(static_cast<std::size_t>(gh) * background.width);
    for (int gy = 0; gy < gh; ++gy) {
        const std::uint32_t* from = &grid[static_cast<std::size_t>(gy) * gw];
        std::uint32_t* to = &wide[static_cast<std::size_t>(gy) * background.width];
        for (int x = 0; x < background.width; ++x) {
            const int c = cx[static_cast<std::size_t>(x)];
            const std::uint32_t w = wx[static_cast<std::size_t>(x)];
            to[x] = w ? Blend(from[c], from[c + 1], w) : from[c];
        }
    }
    for (int y = 0; y < background.height; ++y) {
        const int c = cy[static_cast<std::size_t>(y)];
        const std::uint32_t w = wy[static_cast<std::size_t>(y)];
        const std::uint32_t* upper = &wide[static_cast<std::size_t>(c) * background.width];
        const std::uint32_t* lower = w ? upper + background.width : upper;
        std::uint32_t* out = background.pixels + static_cast<std::size_t>(y) * background.width;
        for (int x = 0; x < background.width; ++x) out[x] = Blend(upper[x], lower[x], w);
    }
}

}  // namespace media
