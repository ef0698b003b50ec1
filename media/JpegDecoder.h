// JPEG through libjpeg-turbo: the header's size, and decoding at the cheapest DCT scale
// that still covers the wanted size, then a box downscale to exactly that size.
#pragma once

#include <cstdio>

#include "media/Pictures.h"

namespace win32 {

// The size in the JPEG's header. False when libjpeg cannot read the header.
bool ReadJpegSize(std::FILE* file, int& width, int& height);

// The largest of 8, 4, 2, 1 such that the picture decoded at 1/denominator of its size
// (each side rounded up, as libjpeg does) is still at least width x height.
int JpegScaleDenominator(int imageWidth, int imageHeight, int width, int height);

// Decodes to exactly the target's size. Refuses pictures beyond MaxPictureBytes. A
// truncated file gives what libjpeg could decode (the rest grey); other errors, and a
// cancel seen at libjpeg's next progress call, give false.
bool DecodeJpeg(std::FILE* file, const PixelTarget& target, DecodeControl& control);

}  // namespace win32
