// libFuzzer target for the WebP decoder: the header, then a decode to a small target through
// the programs' dispatch, an animation's first frame found by walking its chunks. Besides a
// sanitizer's report, a fault is a pixel left unwritten or more rows than the target has.
// Pictures above 4 MP are only header-read: their decode is libwebp's work on every pixel,
// bounded by the decoder's limits, which the tests check and the benchmark times.
#include <algorithm>
#include <cstdlib>

#include "fuzz/PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Decoded decoded;
    if (!fuzzing::DecodePicture(data, size, media::PictureFormat::WebP, 4u << 20, decoded)) return 0;
    if (decoded.counters.rowsDecoded > std::min(decoded.header.height, 64)) std::abort();
    return 0;
}
