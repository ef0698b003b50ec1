// PNG through libspng: rows decoded one at a time (an interlaced picture pass by pass)
// and streamed into the box filter, so no whole picture is ever held. Transparency is
// shown over black, as a GIF's is; a gamma alone is handled as web browsers do. What the
// picture says of its colours (iCCP, sRGB, gAMA with cHRM) goes into the control's
// colours, the pixels left as stored for the colour management.
#pragma once

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace media {

// Limits of a PNG decode:
// - the work: each row costs four times its bytes as zlib inflates them, its pixels and
//   32 more for its own overhead (a file of a million tiny rows is no cheaper per row
//   than one of large rows), at most 640M in all: about 39 MP of 8-bit RGBA, 51 MP of
//   8-bit RGB, 20 MP of 16-bit RGBA, 134 MP of 8-bit grey, each at most about 0.8 s on a
//   current PC (bench/PngWorkBench.cpp measures it for every kind);
// - one scanline may take 4 MB (a million RGBA pixels): libspng and the scaler each keep
//   a few rows;
// - only the chunks that make the pixels or say what their colours are are read (the
//   critical ones, transparency, gamma, chromaticities, sRGB, and a colour profile within
//   kMaxProfileBytes, inflated no further); text, EXIF and other programs' chunks are
//   passed over unread, whatever size they claim, so none of them costs memory or
//   inflating.
constexpr std::uint64_t kPngMaxDecodeCost = 640ull << 20;
constexpr std::uint64_t kPngRowCost = 32;
constexpr std::uint64_t kPngMaxRowBytes = 4ull << 20;

// The work decoding a picture of this size and kind takes, as the limit counts it.
std::uint64_t PngDecodeCost(std::uint64_t width, std::uint64_t height, int colourType, int depth, bool interlaced);

// Checks the header's size against the limits: TooLarge when the picture could not be
// decoded within them.
Failure CheckPngSize(ByteSource& source, PictureHeader& header);

// Decodes to exactly the target's size. A file damaged or cut short after its first
// rows shows those rows, the rest black; an interlaced one shows its passes as browsers
// do, each pixel that did not come filled from the latest pass that did (its first six
// passes then decode twice, within the work limit). Damaged when no row decodes at all,
// Cancelled on a cancel seen between rows.
Failure DecodePng(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control);

}  // namespace media
