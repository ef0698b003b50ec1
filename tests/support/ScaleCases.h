// The sizes every picture decoder is tested at, natively and under Wine: a picture's own
// size and the size it is decoded to.
#pragma once

namespace testsupport {

struct ScaleCase {
    int width, height, targetWidth, targetHeight;
};

inline constexpr ScaleCase kScaleCases[] = {
    {64, 48, 64, 48},      // same size
    {640, 480, 80, 60},    // exactly a JPEG eighth
    {640, 480, 100, 75},   // between scales
    {641, 479, 321, 240},  // odd sizes, non-integer ratio
    {300, 200, 1, 1},
    {20, 20, 21, 21},      // a rounding pixel larger than the source
};

}  // namespace testsupport
