// Area-average resampling, separable: each source row is first resampled across to the
// destination width (8.8 fixed point per channel), then the rows each destination row
// covers are averaged down as soon as the last of them has arrived.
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
            axis.weights.push_back(static_cast<std::uint32_t>(rounded - previous));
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
    ringRows_ = *std::max_element(rows_.count.begin(), rows_.count.end());
    ring_.resize(static_cast<std::size_t>(ringRows_) * static_cast<std::size_t>(dstWidth) * 3);
    sums_.resize(static_cast<std::size_t>(dstWidth) * 3);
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

    std::uint16_t* slot = ring_.data() + static_cast<std::size_t>(r % ringRows_) *
                                             static_cast<std::size_t>(dstWidth_) * 3;
    for (int x = 0; x < dstWidth_; ++x) {
        const std::uint8_t* p = row + 4 * static_cast<std::size_t>(columns_.first[x]);
        const std::uint32_t* w = columns_.weights.data() + columns_.offset[x];
        std::uint32_t b = 0, g = 0, red = 0;
        for (int k = 0, n = columns_.count[x]; k < n; ++k, p += 4) {
            b += w[k] * p[0];
            g += w[k] * p[1];
            red += w[k] * p[2];
        }
        slot[3 * x] = static_cast<std::uint16_t>((b + 128) >> 8);
        slot[3 * x + 1] = static_cast<std::uint16_t>((g + 128) >> 8);
        slot[3 * x + 2] = static_cast<std::uint16_t>((red + 128) >> 8);
    }

    while (nextOutputRow_ < dstHeight_ &&
           rows_.first[nextOutputRow_] + rows_.count[nextOutputRow_] - 1 <= r) {
        EmitRow(nextOutputRow_++);
    }
}

void BoxScaler::EmitRow(int y) {
    const std::size_t n = sums_.size();
    std::fill(sums_.begin(), sums_.end(), 0u);
    const std::uint32_t* w = rows_.weights.data() + rows_.offset[y];
    for (int k = 0; k < rows_.count[y]; ++k) {
        const std::uint16_t* src = ring_.data() + static_cast<std::size_t>((rows_.first[y] + k) % ringRows_) * n;
        const std::uint32_t weight = w[k];
        for (std::size_t i = 0; i < n; ++i) sums_[i] += weight * src[i];
    }
    // Sums are value * 2^24 at most 255.0 * 2^24, so the rounding cannot overflow.
    constexpr std::uint32_t half = 1u << 23;
    std::uint32_t* dst = out_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dstWidth_);
    for (int x = 0; x < dstWidth_; ++x) {
        const std::uint32_t* s = sums_.data() + 3 * x;
        dst[x] = ((s[0] + half) >> 24) | (((s[1] + half) >> 24) << 8) | (((s[2] + half) >> 24) << 16);
    }
}

}  // namespace win32
