#include "fuzz/PictureFuzzing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "media/PictureDecoders.h"

namespace fuzzing {

bool DecodePicture(const std::uint8_t* data, std::size_t size, media::PictureFormat format, std::uint64_t maxPixels,
                   Decoded& out) {
    static const media::PictureDecoders decoders;
    media::MemorySource source(data, size);
    if (decoders.ReadHeader(source, out.header) != media::Failure::None || out.header.format != format) return false;
    if (static_cast<std::uint64_t>(out.header.width) * static_cast<std::uint64_t>(out.header.height) > maxPixels)
        return false;
    const int width = std::min(out.header.width, 64), height = std::min(out.header.height, 64);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu);
    media::DecodeControl control;
    out.failure = decoders.Decode(source, media::PixelTarget{pixels.data(), width, height}, control);
    out.counters = control.counters;
    switch (out.failure) {
    case media::Failure::None:
        // Every pixel written, 0x00RRGGBB.
        for (std::uint32_t p : pixels)
            if (p >> 24) std::abort();
        break;
    case media::Failure::Damaged:
    case media::Failure::TooLarge:
    case media::Failure::TooMuchWork:
    case media::Failure::Unsupported: break;
    default: std::abort();  // nothing read from memory can fail to read or be cancelled
    }
    if (out.counters.bytesRead > size) std::abort();
    return true;
}

}  // namespace fuzzing
