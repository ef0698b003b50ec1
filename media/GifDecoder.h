// GIF through giflib: the first image only, read record by record and its rows streamed
// into the box filter as they are decoded, so that neither the frames after it nor a
// whole decoded image is ever held.
#pragma once

#include <cstdio>

#include "media/PictureHeader.h"
#include "media/Pictures.h"

namespace win32 {

// Decodes the first image of the GIF that file holds from its current position (its
// start), placed over black on the logical screen header describes (checked against
// MaxPictureBytes), to exactly the target's size. Reading ends with that image. Rows
// that damage or a cut keeps from it stay black; false when it gives no row at all, and
// on a cancel seen between records or rows.
bool DecodeGif(std::FILE* file, const PictureHeader& header, const PixelTarget& target, DecodeControl& control);

}  // namespace win32
