// Picture decoding for the window bindings: sizes from headers, and decoding straight
// to the pixel size that is drawn (JPEG through libjpeg-turbo, GIF/BMP/PNG through WIC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Image.h"

namespace win32 {

// Top-down 32-bit pixels, 0x00RRGGBB, as a DIB section wants them.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The most memory one decoded picture may take: width * height * 4 bytes.
constexpr std::uint64_t MaxPictureBytes = 256ull * 1024 * 1024;

// True when width x height pixels are positive and within MaxPictureBytes.
inline bool DecodeSizeAllowed(int width, int height) {
    return width > 0 && height > 0 &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <= MaxPictureBytes;
}

// Header sizes; refuses pictures whose decode would need more than 256 MB.
class WinPictureSource : public toolkit::PictureSource {
public:
    bool ReadSize(const std::string& path, int& width, int& height) override;
};

// Decodes the picture at path to exactly width x height pixels. False when the file
// cannot be decoded; out is then empty.
bool DecodePicture(const std::string& path, int width, int height, Bitmap& out);

}  // namespace win32
