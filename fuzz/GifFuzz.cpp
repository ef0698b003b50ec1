// libFuzzer target for the GIF decoder: header, first image and decode to a small target.
#include "fuzz/PictureFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzing::DecodePicture(data, size, media::PictureFormat::Gif);
}
