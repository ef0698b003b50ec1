// Decoding a picture file the way the programs do (their decoders, the Windows file
// source), for the Windows tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/Picture.h"

namespace testsupport {

// Top-down 32-bit pixels, 0x00RRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Decodes the file at path to exactly the target's size; None on success.
media::Failure DecodeFile(const std::string& path, const media::PixelTarget& target,
                          media::DecodeControl* control = nullptr);
// The same into a Bitmap of width x height; true on success (out is empty otherwise).
bool DecodePicture(const std::string& path, int width, int height, Bitmap& out);

}  // namespace testsupport
