// JPEG through libjpeg-turbo: the header's size, and decoding at the cheapest DCT scale
// that still covers the wanted size, then a box downscale to exactly that size.
#pragma once

#include "media/ByteSource.h"
#include "media/Picture.h"

namespace media {

// The size in the JPEG's header, upright (a photo stored on its side reports its
// turned size).
Failure ReadJpegSize(ByteSource& source, int& width, int& height);

// The largest of 8, 4, 2, 1 such that the picture decoded at 1/denominator of its size
// (each side rounded up, as libjpeg does) is still at least width x height.
int JpegScaleDenominator(int imageWidth, int imageHeight, int width, int height);

// Decodes to exactly the target's size, upright. Refuses pictures beyond
// MaxPictureBytes (TooLarge) and files whose scans would take far too long
// (TooMuchWork). A truncated file gives what libjpeg could decode (the rest grey);
// other errors give Damaged, a cancel seen at libjpeg's next progress call Cancelled.
Failure DecodeJpeg(ByteSource& source, const PixelTarget& target, DecodeControl& control);

}  // namespace media
