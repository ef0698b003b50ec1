// libFuzzer targets for the HEIF decoder, one a format (HeifFuzz.cpp as `heif`, with
// LUMORA_FUZZ_AVIF as `avif`): the header, then a decode to a small target through the
// programs' dispatch, tiles side by side. Besides a sanitizer's report, a fault is a pixel
// left unwritten or more rows than the picture has. Pictures above 4 MP are only
// header-read: their decode is the codec's work on every pixel, bounded by the decoder's
// limits, which the tests check and the benchmark times.
#include <algorithm>
#include <cstdlib>

#include "fuzz/PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef LUMORA_FUZZ_AVIF
    constexpr media::PictureFormat format = media::PictureFormat::Avif;
#else
    constexpr media::PictureFormat format = media::PictureFormat::Heif;
#endif
    fuzzing::Decoded decoded;
    if (!fuzzing::DecodePicture(data, size, format, 4u << 20, decoded)) return 0;
    // Rows of the stored picture, which a turn may make the header's width.
    if (decoded.counters.rowsDecoded > std::max(decoded.header.width, decoded.header.height)) std::abort();
    return 0;
}
