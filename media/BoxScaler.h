// Area-average (box) resampling of 4-byte B,G,R,X pixel rows to an exact size. Rows are
// fed as a decoder produces them, so no whole source image is ever held; the result can
// be turned upright (a photo's stored orientation) as it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

// How the stored picture is turned to stand upright, by the eight values of the EXIF
// orientation tag: 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored
// top to bottom, 5 mirrored along the main diagonal, 6 turned a quarter clockwise,
// 7 mirrored along the other diagonal, 8 turned a quarter anticlockwise.
inline bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Each destination pixel is the average of the source area it covers, weighted by how
// much of each source pixel lies inside it; non-integer ratios and enlargement work
// alike. A uniform source gives exactly its own colour.
class BoxScaler {
public:
    // Rows arrive top to bottom (any decoder but an interlaced one), or in any order
    // (interlaced GIF): that mode keeps a sum per destination pixel until the last row.
    enum class RowOrder { TopDown, Any };

    // out receives outWidth x outHeight pixels, top-down, 0x00RRGGBB, upright by
    // orientation (for 5 to 8 the source's sides are swapped: srcWidth scales to
    // outHeight). All sizes > 0; out must stay valid until the last row.
    BoxScaler(int srcWidth, int srcHeight, std::uint32_t* out, int outWidth, int outHeight,
              int orientation = 1, RowOrder order = RowOrder::TopDown);
    // The same into a vector, sized here.
    BoxScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight, std::vector<std::uint32_t>& out);

    // Takes the next source row: srcWidth pixels of B,G,R,X bytes (X is ignored).
    void PushRow(const std::uint8_t* row) { PushRowAt(nextSourceRow_, row); }
    // Takes source row r; with TopDown r must be the next row.
    void PushRowAt(int r, const std::uint8_t* row);
    // Any order only: takes count pixels of source row r, at columns first, first + step,
    // first + 2 * step, ... (an interlaced pass). A row is complete once as many pixels
    // as it has have come, in parts that do not overlap; a row given in parts is not
    // also given whole.
    void PushPixelsAt(int r, int first, int step, int count, const std::uint8_t* pixels);
    // Every row, and every pixel of a row given in parts, that has not come is black;
    // the output is complete after this.
    void FinishWithBlack();
    // TopDown only: the next count rows are black. Costs the destination rows they
    // complete, not their pixels.
    void PushBlackRows(int count);
    // True once every source row has arrived (and so every output row is written).
    bool Finished() const { return rowsReceived_ == srcHeight_; }
    // The bytes this scaler holds besides the output.
    std::size_t WorkingBytes() const;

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
    void PushInOrder(int r, const std::uint8_t* row);
    void PushAnyOrder(int r, const std::uint8_t* row);
    void AddAcross(int r);
    void FinishAnyOrder();
    void Across(const std::uint16_t* column, std::uint16_t* result) const;
    void EmitRow(int y);
    void Put(int x, int y, std::uint32_t pixel);

    int srcWidth_, srcHeight_, dstWidth_, dstHeight_;  // dst in the stored orientation
    std::uint32_t* out_;
    int outWidth_, outHeight_, orientation_;
    RowOrder order_;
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
    int rowsReceived_ = 0;
    // Any order: each row across first (8.8 fixed point, B,G,R per pixel), then added into
    // the sums of every destination row it falls in; which source rows have come.
    std::vector<std::uint16_t> across_;
    std::vector<std::uint32_t> sums_;
    std::vector<bool> received_;
    std::vector<int> partial_;  // pixels of each row come in parts so far
};

}  // namespace media
