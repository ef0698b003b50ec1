// libFuzzer target for the picture header reader, alone and through the dispatch (which
// reads JPEG sizes through libjpeg): any bytes give a reason, or a header whose sizes a
// decoder may trust.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/PictureDecoders.h"

namespace {

// Every format with a decoder, so that the dispatch checks the sizes of each: PNG, which
// WIC decodes in the programs, gets one that decodes nothing.
media::PictureDecoders AllFormats() {
    media::PictureDecoders decoders;
    decoders.Register(media::PictureFormat::Png, {nullptr, [](media::ByteSource&, const media::PictureHeader&,
                                                              const media::PixelTarget&, media::DecodeControl&) {
                                                      return media::Failure::None;
                                                  }});
    return decoders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const media::PictureDecoders decoders = AllFormats();
    media::MemorySource source(data, size);
    media::PictureHeader raw;
    const media::Failure read = media::ReadPictureHeader(source, raw);
    if (raw.format != media::SniffFormat(data, size)) std::abort();
    if (read == media::Failure::None && raw.format != media::PictureFormat::Jpeg &&
        (raw.width <= 0 || raw.height <= 0 || raw.frameWidth <= 0 || raw.frameHeight <= 0))
        std::abort();

    media::PictureHeader header;
    switch (decoders.ReadHeader(source, header)) {
        case media::Failure::None:
            // Sizes a decoder can make a target of; within the memory limit but for JPEG,
            // which decodes at a fraction of its size and keeps limits of its own.
            if (header.width <= 0 || header.height <= 0 || header.frameWidth <= 0 || header.frameHeight <= 0)
                std::abort();
            if (header.format != media::PictureFormat::Jpeg &&
                (!media::DecodeSizeAllowed(header.width, header.height) ||
                 !media::DecodeSizeAllowed(header.frameWidth, header.frameHeight)))
                std::abort();
            break;
        case media::Failure::NotAPicture:
        case media::Failure::Damaged:
        case media::Failure::TooLarge: break;
        default: std::abort();  // memory cannot fail to be read, and nothing cancels
    }
    return 0;
}
