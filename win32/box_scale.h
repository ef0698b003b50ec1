// Area-average (box) resampling of 4-byte B,G,R,X pixel rows to an exact size. Rows are
// fed top to bottom as a decoder produces them, so no whole source image is ever held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win32 {

// Each destination pixel is the average of the source area it covers, weighted by how
// much of each source pixel lies inside it; non-integer ratios and enlargement work
// alike. A uniform source gives exactly its own colour.
class BoxScaler {
public:
    // out receives dstWidth x dstHeight pixels, top-down, 0x00RRGGBB. All sizes > 0.
    BoxScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
              std::vector<std::uint32_t>& out);

    // Takes the next source row: srcWidth pixels of B,G,R,X bytes (X is ignored).
    void PushRow(const std::uint8_t* row);
    // True once every source row has arrived (and so every output row is written).
    bool Finished() const { return nextSourceRow_ == srcHeight_; }

    // One axis: for each destination index, the run of source indices it covers and
    // their weights, which add up to exactly WeightOne.
    // 16-bit weights keep every product within 32 bits, which the row loops need to
    // vectorise as 16 x 16 -> 32-bit multiplies.
    static constexpr std::uint32_t WeightShift = 15;
    static constexpr std::uint32_t WeightOne = 1u << WeightShift;
    struct Axis {
        std::vector<int> first;           // first source index of each destination index
        std::vector<int> count;           // how many source indices it covers
        std::vector<std::size_t> offset;  // where its weights start in weights
        std::vector<std::uint16_t> weights;
    };
    static Axis MakeAxis(int srcSize, int dstSize);

private:
    void EmitRow(int y);

    int srcWidth_, srcHeight_, dstWidth_, dstHeight_;
    std::vector<std::uint32_t>& out_;
    Axis columns_, rows_;
    bool identity_;
    // Down first, then across: the weighted sum of the source rows of the destination row
    // being gathered (four channels per source pixel), and that row once complete, in
    // 8.8 fixed point. At most one destination row is ever part-way gathered.
    std::vector<std::uint32_t> gathered_;
    std::vector<std::uint16_t> column_;
    bool gathering_ = false;
    int nextSourceRow_ = 0;
    int nextOutputRow_ = 0;
};

}  // namespace win32
