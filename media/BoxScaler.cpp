// Area-average resampling, separable: each source row is added, weighted, into the
// destination row it belongs to (down first, on whole contiguous rows, which vectorises);
// once a destination row has all its source rows it is averaged across to its width.
// Rows that come in any order are averaged across first and summed per destination pixel.
#include "media/BoxScaler.h"

#include <algorithm>

namespace media {

namespace {

// Down: each channel sum is at most 255 * WeightOne; kept as 8.8 fixed point.
constexpr std::uint32_t kToFixed = BoxScaler::WeightShift - 8;
// From 8.8 fixed point times a weight back to 8 bits.
constexpr std::uint32_t kShift = 8 + BoxScaler::WeightShift;
constexpr std::uint32_t kHalf = 1u << (kShift - 1);

// Destination column x of a row in 8.8 fixed point, four channels a source pixel: the
// weighted sums of B, G and R across the source columns it covers.
struct Sums {
    std::uint32_t b = 0, g = 0, r = 0;
};
inline Sums SumAcross(const BoxScaler::Axis& columns, const std::uint16_t* row, int x) {
    const std::uint16_t* p = row + 4 * static_cast<std::size_t>(columns.first[x]);
    const std::uint16_t* w = columns.weights.data() + columns.offset[x];
    Sums s;
    for (int k = 0, count = columns.count[x]; k < count; ++k, p += 4) {
        s.b += std::uint32_t{w[k]} * p[0];
        s.g += std::uint32_t{w[k]} * p[1];
        s.r += std::uint32_t{w[k]} * p[2];
    }
    return s;
}

}  // namespace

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

BoxScaler::BoxScaler(int srcWidth, int srcHeight, std::uint32_t* out, int outWidth, int outHeight,
                     int orientation, RowOrder order)
    : srcWidth_(srcWidth), srcHeight_(srcHeight),
      dstWidth_(SwapsSides(orientation) ? outHeight : outWidth),
      dstHeight_(SwapsSides(orientation) ? outWidth : outHeight),
      out_(out), outWidth_(outWidth), outHeight_(outHeight),
      orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1), order_(order),
      identity_(srcWidth == dstWidth_ && srcHeight == dstHeight_) {
    std::fill(out_, out_ + static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight), 0u);
    if (order_ == RowOrder::Any) received_.assign(static_cast<std::size_t>(srcHeight), false);
    if (identity_) return;
    columns_ = MakeAxis(srcWidth, dstWidth_);
    rows_ = MakeAxis(srcHeight, dstHeight_);
    if (order_ == RowOrder::TopDown) {
        gathered_.resize(static_cast<std::size_t>(srcWidth) * 4);
        column_.resize(gathered_.size());
    } else {
        column_.resize(static_cast<std::size_t>(srcWidth) * 4);
        across_.resize(static_cast<std::size_t>(dstWidth_) * 3);
        sums_.assign(static_cast<std::size_t>(dstWidth_) * static_cast<std::size_t>(dstHeight_) * 3, 0u);
    }
}

BoxScaler::BoxScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight, std::vector<std::uint32_t>& out)
    : BoxScaler(srcWidth, srcHeight,
                (out.assign(static_cast<std::size_t>(dstWidth) * static_cast<std::size_t>(dstHeight), 0u),
                 out.data()),
                dstWidth, dstHeight) {}

std::size_t BoxScaler::WorkingBytes() const {
    return gathered_.size() * sizeof(std::uint32_t) + column_.size() * sizeof(std::uint16_t) +
           across_.size() * sizeof(std::uint16_t) + sums_.size() * sizeof(std::uint32_t) +
           received_.size() / 8 + partial_.size() * sizeof(int) +
           (columns_.weights.size() + rows_.weights.size()) * sizeof(std::uint16_t) +
           (columns_.first.size() + rows_.first.size()) * (2 * sizeof(int) + sizeof(std::size_t));
}

void BoxScaler::Put(int x, int y, std::uint32_t pixel) {
    const int w = dstWidth_, h = dstHeight_;
    int ux = x, uy = y;
    switch (orientation_) {
        case 2: ux = w - 1 - x; break;
        case 3: ux = w - 1 - x; uy = h - 1 - y; break;
        case 4: uy = h - 1 - y; break;
        case 5: ux = y; uy = x; break;
        case 6: ux = h - 1 - y; uy = x; break;
        case 7: ux = h - 1 - y; uy = w - 1 - x; break;
        case 8: ux = y; uy = w - 1 - x; break;
        default: break;
    }
    out_[static_cast<std::size_t>(uy) * static_cast<std::size_t>(outWidth_) + static_cast<std::size_t>(ux)] = pixel;
}

void BoxScaler::PushRowAt(int r, const std::uint8_t* row) {
    if (Finished() || r < 0 || r >= srcHeight_) return;
    if (order_ == RowOrder::TopDown) {
        if (r != nextSourceRow_) return;
        ++nextSourceRow_;
    } else {
        if (received_[static_cast<std::size_t>(r)]) return;
        received_[static_cast<std::size_t>(r)] = true;
    }
    ++rowsReceived_;
    if (identity_) {
        for (int x = 0; x < dstWidth_; ++x, row += 4)
            Put(x, r, row[0] | (row[1] << 8) | (static_cast<std::uint32_t>(row[2]) << 16));
        return;
    }
    if (order_ == RowOrder::TopDown) PushInOrder(r, row);
    else PushAnyOrder(r, row);
}

void BoxScaler::PushInOrder(int r, const std::uint8_t* row) {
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

void BoxScaler::PushAnyOrder(int r, const std::uint8_t* row) {
    // Across first, at 8.8 fixed point, as EmitRow does after its downward step.
    const std::size_t n = column_.size();
    std::uint16_t* __restrict column = column_.data();
    for (std::size_t i = 0; i < n; ++i) column[i] = static_cast<std::uint16_t>(row[i] << 8);
    AddAcross(r);
    if (Finished()) FinishAnyOrder();
}

void BoxScaler::PushPixelsAt(int r, int first, int step, int count, const std::uint8_t* pixels) {
    if (order_ != RowOrder::Any || Finished() || r < 0 || r >= srcHeight_ || step <= 0 || first < 0) return;
    if (received_[static_cast<std::size_t>(r)]) return;
    count = std::min(count, (srcWidth_ - first + step - 1) / step);
    if (count <= 0) return;
    if (partial_.empty()) partial_.assign(static_cast<std::size_t>(srcHeight_), 0);
    int& got = partial_[static_cast<std::size_t>(r)];
    got = std::min(got + count, srcWidth_);
    const bool complete = got == srcWidth_;
    if (complete) {
        received_[static_cast<std::size_t>(r)] = true;
        ++rowsReceived_;
    }
    if (identity_) {
        for (int k = 0; k < count; ++k, pixels += 4)
            Put(first + k * step, r, pixels[0] | (pixels[1] << 8) | (static_cast<std::uint32_t>(pixels[2]) << 16));
        return;
    }
    // The part alone, the rest of the row zero: sums are linear, so the parts of a row
    // add up to the whole row.
    std::fill(column_.begin(), column_.end(), std::uint16_t{0});
    for (int k = 0; k < count; ++k, pixels += 4) {
        std::uint16_t* p = column_.data() + 4 * static_cast<std::size_t>(first + k * step);
        p[0] = static_cast<std::uint16_t>(pixels[0] << 8);
        p[1] = static_cast<std::uint16_t>(pixels[1] << 8);
        p[2] = static_cast<std::uint16_t>(pixels[2] << 8);
    }
    AddAcross(r);
    if (Finished()) FinishAnyOrder();
}

void BoxScaler::PushBlackRows(int count) {
    if (order_ != RowOrder::TopDown || count <= 0) return;
    const int end = std::min(srcHeight_, nextSourceRow_ + count);
    rowsReceived_ += end - nextSourceRow_;
    nextSourceRow_ = end;
    if (identity_) return;
    // Black adds nothing: the destination rows these complete are what was gathered of
    // them before (black, as the output was cleared, when nothing was), and one that
    // begins among them has gathered nothing so far.
    for (; nextOutputRow_ < dstHeight_ && rows_.first[nextOutputRow_] + rows_.count[nextOutputRow_] <= end;
         ++nextOutputRow_) {
        if (gathering_) EmitRow(nextOutputRow_);
        gathering_ = false;
    }
    if (nextOutputRow_ < dstHeight_ && rows_.first[nextOutputRow_] < end && !gathering_) {
        std::fill(gathered_.begin(), gathered_.end(), 0u);
        gathering_ = true;
    }
}

void BoxScaler::FinishWithBlack() {
    if (Finished()) return;
    if (order_ == RowOrder::TopDown) {
        // The destination row being gathered has what it will ever get; the rows after it
        // stay as the constructor cleared them.
        if (!identity_ && gathering_) EmitRow(nextOutputRow_);
        gathering_ = false;
        nextSourceRow_ = rowsReceived_ = srcHeight_;
        nextOutputRow_ = dstHeight_;
        return;
    }
    // Black adds nothing to the sums: what has come stands, and the rest is complete.
    std::fill(received_.begin(), received_.end(), true);
    rowsReceived_ = srcHeight_;
    if (!identity_) FinishAnyOrder();
}

// Averages column_ (source row r) across and adds it, weighted, into the sums of the
// destination rows it falls in.
void BoxScaler::AddAcross(int r) {
    Across(column_.data(), across_.data());
    // The destination rows that source row r falls in: a run that starts at most one
    // destination row before the first whose run starts after r.
    const auto after = std::upper_bound(rows_.first.begin(), rows_.first.end(), r);
    int y = static_cast<int>(after - rows_.first.begin()) - 1;
    while (y > 0 && rows_.first[y - 1] + rows_.count[y - 1] > r) --y;
    const std::size_t width = across_.size();
    for (; y < dstHeight_ && rows_.first[y] <= r; ++y) {
        if (rows_.first[y] + rows_.count[y] <= r) continue;
        const std::uint32_t weight = rows_.weights[rows_.offset[y] + static_cast<std::size_t>(r - rows_.first[y])];
        std::uint32_t* __restrict sums = sums_.data() + static_cast<std::size_t>(y) * width;
        const std::uint16_t* __restrict across = across_.data();
        for (std::size_t i = 0; i < width; ++i) sums[i] += weight * across[i];
    }
}

void BoxScaler::FinishAnyOrder() {
    const std::size_t width = across_.size();
    for (int yy = 0; yy < dstHeight_; ++yy) {
        const std::uint32_t* s = sums_.data() + static_cast<std::size_t>(yy) * width;
        for (int x = 0; x < dstWidth_; ++x, s += 3)
            Put(x, yy, ((s[0] + kHalf) >> kShift) | (((s[1] + kHalf) >> kShift) << 8) |
                           (((s[2] + kHalf) >> kShift) << 16));
    }
    std::vector<std::uint32_t>().swap(sums_);
}

// One row in 8.8 fixed point, four channels a pixel, averaged across to the destination
// width: B,G,R a pixel, still 8.8 fixed point.
void BoxScaler::Across(const std::uint16_t* column, std::uint16_t* result) const {
    constexpr std::uint32_t half = 1u << (WeightShift - 1);
    for (int x = 0; x < dstWidth_; ++x) {
        const Sums s = SumAcross(columns_, column, x);
        result[3 * x] = static_cast<std::uint16_t>((s.b + half) >> WeightShift);
        result[3 * x + 1] = static_cast<std::uint16_t>((s.g + half) >> WeightShift);
        result[3 * x + 2] = static_cast<std::uint16_t>((s.r + half) >> WeightShift);
    }
}

void BoxScaler::EmitRow(int y) {
    const std::size_t n = gathered_.size();
    const std::uint32_t* __restrict sums = gathered_.data();
    std::uint16_t* __restrict column = column_.data();
    for (std::size_t i = 0; i < n; ++i)
        column[i] = static_cast<std::uint16_t>((sums[i] + (1u << (kToFixed - 1))) >> kToFixed);

    // Across: sums reach at most 255.0 * 2^(8 + WeightShift), well within 32 bits.
    for (int x = 0; x < dstWidth_; ++x) {
        const Sums s = SumAcross(columns_, column, x);
        Put(x, y, ((s.b + kHalf) >> kShift) | (((s.g + kHalf) >> kShift) << 8) | (((s.r + kHalf) >> kShift) << 16));
    }
}

}  // namespace media
