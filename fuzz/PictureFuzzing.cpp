#include "fuzz/PictureFuzzing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "media/PictureDecoders.h"

namespace fuzzing {

int DecodePicture(const std::uint8_t* data, std::size_t size, media::PictureFormat format) {
    static const media::PictureDecoders decoders;
    media::MemorySource source(data, size);
    media::PictureHeader header;
    if (decoders.ReadHeader(source, header) != media::Failure::None || header.format != format) return 0;
    const int width = std::min(header.width, 64), height = std::min(header.height, 64);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu);
    media::DecodeControl control;
    const media::Failure failure = decoders.Decode(source, media::PixelTarget{pixels.data(), width, height}, control);
    switch (failure) {
        case media::Failure::None:
            // Every pixel written, 0x00RRGGBB.
            for (std::uint32_t p : pixels)
                if (p >> 24) std::abort();
            break;
        case media::Failure::Damaged:
        case media::Failure::TooLarge:
        case media::Failure::TooMuchWork: break;
        default: std::abort();  // nothing to read from memory can fail or be cancelled
    }
    return 0;
}

}  // namespace fuzzing
