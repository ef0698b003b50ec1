// HEIC and AVIF through libheif (libde265 and dav1d): the primary picture, or a sequence's
// first frame, decoded tile by tile (the tiles of a grid side by side on a few threads) and
// streamed a row of tiles at a time into the box scaler, upright by the container's
// rotation and mirror (or its EXIF orientation where it has neither), cropped by its clean
// aperture, transparency over black, 10 and 12 bits brought to 8.
#pragma once

#include <cstdint>

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace media {

// The limits of a HEIF decode. The picture (after its crop) may have 64M pixels; one coded
// picture, decoded whole (a grid's tile, or a picture that is no grid), 36M; a grid at
// most 4096 tiles, and all its tiles together 80M pixels (the work). What a decode holds at
// once (a row of tiles and those decoded ahead; a picture that is no grid, twice, as the
// codec's picture is copied) must fit in MaxPictureBytes.
constexpr std::uint64_t kHeifMaxPixels = 64ull << 20;
constexpr std::uint64_t kHeifMaxTilePixels = 36ull << 20;
constexpr std::uint64_t kHeifMaxTiles = 4096;
constexpr std::uint64_t kHeifMaxCodedPixels = 80ull << 20;

// The upright size, checked against the limits.
Failure ReadHeifSize(ByteSource& source, PictureHeader& header);

// Decodes to exactly the target's size. Tiles that do not decode are black; Damaged when
// none does.
Failure DecodeHeif(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control);

}  // namespace media
