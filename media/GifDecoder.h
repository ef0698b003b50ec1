// GIF through giflib: the first image only, read record by record and its rows streamed
// into the box filter as they are decoded, so that neither the frames after it nor a
// whole decoded image is ever held.
#pragma once

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace media {

// Decodes the first image of the GIF that source holds, placed over black on the
// logical screen header describes (checked against MaxPictureBytes), to exactly the
// target's size. Reading ends with that image. Rows that damage or a cut keeps from it
// stay black; Damaged when it gives no row at all, Cancelled on a cancel seen between
// records or rows or at giflib's next read of the file.
Failure DecodeGif(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control);

}  // namespace media
