// libFuzzer target for the colour profiles pictures carry: the input is an ICC profile,
// handed to lcms2 as the converter hands a picture's (a colour picture's and a grey
// one's) and as a display's, and a small picture of many colours converted through it.
// Besides a sanitizer's report, a fault is a pixel's fourth byte written, or an outcome
// that names no reason for leaving the colours as stored.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/ColourConverter.h"

namespace {

constexpr int kSide = 16;

std::vector<std::uint32_t> Colours(bool grey) {
    std::vector<std::uint32_t> pixels(kSide * kSide);
    for (std::uint32_t i = 0; i < pixels.size(); ++i)
        pixels[i] = grey ? (i & 0xFF) * 0x010101u : (i * 0x9E3779B1u) & 0xFFFFFFu;
    return pixels;
}

void Convert(media::ColourConverter& converter, const media::PictureColours& colours) {
    std::vector<std::uint32_t> pixels = Colours(colours.grey);
    media::DecodeControl control;
    if (converter.Manage(colours, media::PixelTarget{pixels.data(), kSide, kSide}, control) != media::Failure::None)
        std::abort();
    for (std::uint32_t p : pixels)
        if (p >> 24) std::abort();
    if (control.colourOutcome.kind == media::ColourOutcome::Kind::Unconverted && !control.colourOutcome.reason)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> profile(data, data + size);
    media::PictureColours colours;
    colours.SetIcc(profile);
    media::ColourConverter converter;
    Convert(converter, colours);
    colours.grey = true;
    Convert(converter, colours);
    // As a display's: a picture of another profile (sRGB's numbers) converted to it.
    if (converter.SetDisplay(profile)) {
        media::PictureColours srgb;
        srgb.kind = media::PictureColours::Kind::Coded;
        srgb.primaries = 9;
        srgb.transfer = 1;
        Convert(converter, srgb);
    }
    return 0;
}
