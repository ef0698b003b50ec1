// What the picture decoders' fuzz targets share: one input decoded through the programs'
// dispatch, as a shown picture is, to a small target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/PictureHeader.h"

namespace fuzzing {

// Reads the header of data and, when it is a picture of format, decodes it to its own
// size or less: at most 64 x 64, so that a normal input decodes quickly. Aborts on what
// no input may cause: a failure that memory cannot give, or a pixel left unwritten.
int DecodePicture(const std::uint8_t* data, std::size_t size, media::PictureFormat format);

}  // namespace fuzzing
