// What the picture decoders' fuzz targets share: one input decoded through the programs'
// dispatch, as a shown picture is, to a small target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace fuzzing {

struct Decoded {
    media::PictureHeader header;
    media::Failure failure = media::Failure::None;
    media::DecodeCounters counters;
};

// Reads the header of data and, when it is a picture of format of at most maxPixels,
// decodes it to its own size or less: at most 64 x 64, so that a normal input decodes
// quickly. False when it was not decoded. Aborts on what no input may cause: a failure
// that memory cannot give, or a pixel left unwritten.
bool DecodePicture(const std::uint8_t* data, std::size_t size, media::PictureFormat format, std::uint64_t maxPixels,
                   Decoded& out);

}  // namespace fuzzing
