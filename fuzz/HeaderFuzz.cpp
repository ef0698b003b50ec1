// libFuzzer target for the picture header reader, alone and through the dispatch (which
// reads JPEG, WebP, HEIC and AVIF sizes through their libraries): any bytes give a reason, or a
// header whose sizes a decoder may trust.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/PictureDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const media::PictureDecoders decoders;
    media::MemorySource source(data, size);
    media::PictureHeader raw;
    const media::Failure read = media::ReadPictureHeader(source, raw);
    if (raw.format != media::SniffFormat(data, size)) std::abort();
    // JPEG, WebP, HEIC and AVIF sizes come from their libraries, through the dispatch.
    const bool sized = raw.format != media::PictureFormat::Jpeg && raw.format != media::PictureFormat::WebP &&
                       raw.format != media::PictureFormat::Heif && raw.format != media::PictureFormat::Avif;
    if (read == media::Failure::None && sized &&
        (raw.width <= 0 || raw.height <= 0 || raw.frameWidth <= 0 || raw.frameHeight <= 0))
        std::abort();

    media::PictureHeader header;
    switch (decoders.ReadHeader(source, header)) {
        case media::Failure::None:
            // Sizes a decoder can make a target of; within the memory limit but for the
            // decoders that keep limits of their own (JPEG decodes at a fraction of its
            // size, PNG and WebP row by row).
            if (header.width <= 0 || header.height <= 0 || header.frameWidth <= 0 || header.frameHeight <= 0)
                std::abort();
            if ((header.format == media::PictureFormat::Gif || header.format == media::PictureFormat::Bmp) &&
                (!media::DecodeSizeAllowed(header.width, header.height) ||
                 !media::DecodeSizeAllowed(header.frameWidth, header.frameHeight)))
                std::abort();
            break;
        case media::Failure::NotAPicture:
        case media::Failure::Damaged:
        case media::Failure::TooLarge:
        case media::Failure::TooMuchWork:  // an arithmetic-coded JPEG of too many blocks
        case media::Failure::Unsupported: break;  // a 12-bit JPEG
        default: std::abort();  // memory cannot fail to be read, and nothing cancels
    }
    return 0;
}
