// PNG through libspng: rows decoded one at a time (an interlaced picture pass by pass)
// and streamed into the box filter, so no whole picture is ever held. Transparency is
// shown over black, as a GIF's is; gamma is handled as web browsers do.
#pragma once

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace media {

// Limits of a PNG decode:
// - the scanlines, as zlib inflates them, may come to 400 MB (a 50 MP picture of the
//   heaviest kind, 16-bit RGBA), with every row counted 64 bytes more for its own cost:
//   a file of a million tiny rows is no cheaper per row than one of large rows;
// - one scanline may take 4 MB (a million RGBA pixels): libspng and the scaler each keep
//   a few rows;
// - a chunk's text, once inflated, may take 1 MB, and the ancillary chunks kept (text,
//   palettes, tables) 4 MB together.
constexpr std::uint64_t kPngMaxScanlineBytes = 400ull << 20;
constexpr std::uint64_t kPngRowCost = 64;
constexpr std::uint64_t kPngMaxRowBytes = 4ull << 20;

// Checks the header's size against the limits: TooLarge when the picture could not be
// decoded within them.
Failure CheckPngSize(ByteSource& source, PictureHeader& header);

// Decodes to exactly the target's size. A file damaged or cut short after its first
// rows shows those rows, the rest black; Damaged when no row decodes at all, Cancelled on
// a cancel seen between rows.
Failure DecodePng(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control);

}  // namespace media
