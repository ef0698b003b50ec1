// Picture decoding for the window bindings: sizes from headers, and decoding straight
// to the pixel size that is drawn, into memory the caller owns (a DIB section's bits),
// cancellable while it runs. JPEG (libjpeg-turbo) and GIF (giflib) have decoders of
// their own, BMP and PNG use WIC.
#pragma once

#include <atomic>
#include <cstddef>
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

// Where a decode writes: width x height pixels, 0x00RRGGBB, top-down, rows packed.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

// What a decode counts while it runs, for the tests and the benchmark.
struct DecodeCounters {
    std::uint64_t bytesRead = 0;        // from the file (GIF)
    int imagesRead = 0;                 // image records decoded (GIF)
    int rowsDecoded = 0;                // source rows handed to the scaler
    std::size_t workingBytes = 0;       // the most the decoder held besides the target
    int scansRead = 0;                  // JPEG scans
    std::uint64_t blocksVisited = 0;    // JPEG coefficient blocks decoded, over all scans
};

// Handed to a decode: a flag another thread may set to make it stop at its next row or
// scan (it then fails), and the counters it fills.
struct DecodeControl {
    const std::atomic<bool>* cancel = nullptr;
    DecodeCounters counters;
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// The most memory one decoded picture may take: width * height * 4 bytes.
constexpr std::uint64_t MaxPictureBytes = 256ull * 1024 * 1024;

// True when width x height pixels are positive and within MaxPictureBytes.
inline bool DecodeSizeAllowed(int width, int height) {
    return width > 0 && height > 0 &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <= MaxPictureBytes;
}

// Header sizes, upright (a photo stored on its side reports its turned size); refuses
// pictures whose decode would need more than 256 MB.
class WinPictureSource : public toolkit::PictureSource {
public:
    bool ReadSize(const std::string& path, int& width, int& height) override;
};

// Decodes the picture at path to exactly target's size, upright. False when the file
// cannot be decoded or the decode was cancelled; the target's pixels are then undefined.
// Safe on any thread; a thread that uses it for BMP or PNG needs COM.
bool DecodePicture(const std::string& path, const PixelTarget& target, DecodeControl* control = nullptr);

// The same into a Bitmap of width x height; out is empty on failure.
bool DecodePicture(const std::string& path, int width, int height, Bitmap& out);

}  // namespace win32
