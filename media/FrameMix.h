// The pixel work of a fade, over frames of 32-bit pixels stored row after row: where two
// frames differ, and each step's mix of the two, over that rectangle only.
#pragma once

#include <cstdint>

namespace media {

// A rectangle of pixels; right and bottom are past its last column and row.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The smallest rectangle holding every pixel in which a and b (width x height each)
// differ; empty when they are the same.
PixelRect ChangedRect(const std::uint32_t* a, const std::uint32_t* b, int width, int height);

// Each byte of out within rect becomes from's and to's, weighted 256 - weight and weight
// (0 to 256), rounded down: 0 gives from, 256 gives to. out may be from itself. All three
// frames are width pixels a row.
void MixRect(std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to, int width, const PixelRect& rect,
             int weight);

// Copies rect of from into out, both width pixels a row.
void CopyRect(std::uint32_t* out, const std::uint32_t* from, int width, const PixelRect& rect);

}  // namespace media
