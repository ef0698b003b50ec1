// libFuzzer target for the JPEG decoder: header, size and decode to a small target,
// whatever size the picture claims.
#include <limits>

#include "fuzz/PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Decoded decoded;
    fuzzing::DecodePicture(data, size, media::PictureFormat::Jpeg, std::numeric_limits<std::uint64_t>::max(), decoded);
    return 0;
}
