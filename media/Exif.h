// What the programs read of a picture's EXIF block: the orientation tag, shared by the
// JPEG and HEIF decoders.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

// The orientation tag (1 to 8) of an EXIF block of n bytes that starts with its TIFF header
// (in either byte order), from IFD0's entries. Anything missing, cut short or out of range
// gives 1, the picture as stored.
int ExifOrientation(const std::uint8_t* tiff, std::size_t n);

}  // namespace media
