// Fuzzes the BMP reader: the header read, then a decode to a small target. A fault is a
// sanitizer's report, a header read and a decode that disagree on a broken header, or
// counters past the reader's bounds. Pictures above a megapixel are only header-read:
// their decode costs their rows through the scaler, which the tests bound by counters.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "media/BmpDecoder.h"
#include "media/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    media::MemorySource source(data, size);
    media::PictureHeader header;
    const media::Failure read = media::ReadPictureHeader(source, header);
    if (header.format != media::PictureFormat::Bmp) return 0;
    if (read == media::Failure::None &&
        static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height) > (1u << 20))
        return 0;

    const int width = header.width > 0 ? std::min(header.width, 48) : 16;
    const int height = header.height > 0 ? std::min(header.height, 40) : 16;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    media::DecodeControl control;
    const media::Failure decoded = media::DecodeBmp(source, header, media::PixelTarget{pixels.data(), width, height}, control);

    if (read != media::Failure::None && decoded != read) std::abort();
    if (decoded == media::Failure::None) {
        for (std::uint32_t p : pixels)
            if (p >> 24) std::abort();
    }
    const std::uint64_t w = static_cast<std::uint64_t>(header.width), h = static_cast<std::uint64_t>(header.height);
    if (control.counters.rowsDecoded > static_cast<int>(h) || control.counters.codesRead > 2 * (w * h + 2 * h + 64))
        std::abort();
    return 0;
}
