// libFuzzer target for the PNG decoder: the header, then a decode to a small target through
// the programs' dispatch. Besides a sanitizer's report, a fault is a pixel left unwritten
// or counters past what the file holds: more rows than its passes have, more chunks passed
// over than fit in it. Pictures above 4 MP are only header-read: their decode costs their
// rows, bounded by the decoder's limit, which the tests check and the benchmark times.
#include <cstdlib>

#include "fuzz/PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Decoded decoded;
    if (!fuzzing::DecodePicture(data, size, media::PictureFormat::Png, 4u << 20, decoded)) return 0;
    // An interlaced picture has 15/8 of its rows in its seven passes, rounded up in each.
    const std::uint64_t rows = static_cast<std::uint64_t>(decoded.header.height);
    if (static_cast<std::uint64_t>(decoded.counters.rowsDecoded) > 2 * rows + 7) std::abort();
    // A cut-short interlaced picture decodes some of those rows again, to fill it.
    if (decoded.counters.rowsDecodedAgain > decoded.counters.rowsDecoded) std::abort();
    if (static_cast<std::uint64_t>(decoded.counters.chunksPassedOver) > size / 12) std::abort();
    return 0;
}
