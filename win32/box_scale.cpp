// Area-average resampling, separable: each source row is added, weighted, into the
// destination row it belongs to (down first, on whole contiguous rows, which vectorises);
// once a destination row has all its source rows it is averaged across to its width.
#include "win32/box_scale.h"

#include <algorithm>

namespace win32 {

BoxScaler::Axis BoxScaler::MakeAxis(int srcSize, int dstSize) {
    // In units of 1/(srcSize*dstSize): destination i spans [i*S, (i+1)*S) and source j
    // spans [j*D, (j+1)*D). Weights come from rounding the running overlap, so they
    // never go negative and always add up to WeightOne exactly.
    const std::int64_t S = srcSize, D = dstSize;
    Axis axis;
    axis.first.resize(static_cast<std::size_t>(dstSize));
    axis.count.resize(static_cast<std::size_t>(dstSize));
    axis.offset.resize(static_cast<std::size_t>(dstSize));
    for (std::int64_t i = 0; i < D; ++i) {
        const std::int64_t begin = i * S, end = (i + 1) * S;
        const std::int64_t first = begin / D;
        const std::int64_t last = (end + D - 1) / D;  // exclusive
        const auto at = static_cast<std::size_t>(i);
        axis.first[at] = static_cast<int>(first);
        axis.count[at] = static_cast<int>(last - first);
        axis.offset[at] = axis.weights.size();
        std::int64_t previous = 0;
        for (std::int64_t j = first; j < last; ++j) {
            const std::int64_t covered = std::min(end, (j + 1) * D) - begin;
            const std::int64_t rounded = (covered * WeightOne + S / 2) / S;
            axis.weights.push_back(static_cast<std::uint16_t>(rounded - previous));
            previous = rounded;
        }
    }
    return axis;
}

BoxScaler::BoxScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                     std::vector<std::uint32_t>& out)
    : srcWidth_(srcWidth), srcHeight_(srcHeight), dstWidth_(dstWidth), dstHeight_(dstHeight),
      out_(out), identity_(srcWidth == dstWidth && srcHeight == dstHeight) {
    out_.assign(static_cast<std::size_t>(dstWidth) * static_cast<std::size_t>(dstHeight), 0);
    if (identity_) return;
    columns_ = MakeAxis(srcWidth, dstWidth);
    rows_ = MakeAxis(srcHeight, dstHeight);
    gathered_.resize(static_cast<std::size_t>(srcWidth) * 4);
    column_.resize(gathered_.size());
}

void BoxScaler::PushRow(const std::uint8_t* row) {
    if (Finished()) return;
    const int r = nextSourceRow_++;
    if (identity_) {
        std::uint32_t* dst = out_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(dstWidth_);
        for (int x = 0; x < dstWidth_; ++x, row += 4)
            dst[x] = row[0] | (row[1] << 8) | (static_cast<std::uint32_t>(row[2]) << 16);
        return;
    }

    // Row r belongs to the destination rows from nextOutputRow_ on that start at or
    // before it; all but the last of them end with it.
    const std::size_t n = gathered_.size();
    std::uint32_t* __restrict sums = gathered_.data();
    for (int y = nextOutputRow_; y < dstHeight_ && rows_.first[y] <= r; ++y) {
        const std::uint16_t weight = rows_.weights[rows_.offset[y] + static_cast<std::size_t>(r - rows_.first[y])];
        if (gathering_) {
            for (std::size_t i = 0; i < n; ++i) sums[i] += std::uint32_t{weight} * std::uint16_t{row[i]};
        } else {
            for (std::size_t i = 0; i < n; ++i) sums[i] = std::uint32_t{weight} * std::uint16_t{row[i]};
            gathering_ = true;
        }
        if (rows_.first[y] + rows_.count[y] - 1 > r) break;  // wants later rows too
        EmitRow(y);
        gathering_ = false;
        nextOutputRow_ = y + 1;
    }
}

void BoxScaler::EmitRow(int y) {
    // Down: each channel is at most 255 * WeightOne; keep it as 8.8 fixed point.
    constexpr std::uint32_t toFixed = WeightShift - 8;
    const std::size_t n = gathered_.size();
    const std::uint32_t* __restrict sums = gathered_.data();
    std::uint16_t* __restrict column = column_.data();
    for (std::size_t i = 0; i < n; ++i)
        column[i] = static_cast<std::uint16_t>((sums[i] + (1u << (toFixed - 1))) >> toFixed);

    // Across: sums reach at most 255.0 * 2^(8 + WeightShift), well within 32 bits.
    constexpr std::uint32_t shift = 8 + WeightShift;
    constexpr std::uint32_t half = 1u << (shift - 1);
    std::uint32_t* dst = out_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dstWidth_);
    for (int x = 0; x < dstWidth_; ++x) {
        const std::uint16_t* p = column + 4 * static_cast<std::size_t>(columns_.first[x]);
        const std::uint16_t* w = columns_.weights.data() + columns_.offset[x];
        std::uint32_t b = 0, g = 0, red = 0;
        for (int k = 0, count = columns_.count[x]; k < count; ++k, p += 4) {
            b += std::uint32_t{w[k]} * p[0];
            g += std::uint32_t{w[k]} * p[1];
            red += std::uint32_t{w[k]} * p[2];
        }
        dst[x] = ((b + half) >> shift) | (((g + half) >> shift) << 8) | (((red + half) >> shift) << 16);
    }
}

}  // namespace win32
