// GIF fixtures written in memory with giflib's encoder: several images on one logical
// screen, each placed anywhere, interlaced or not, with or without a graphic control
// extension, and the last one repeated cheaply for files of thousands of frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // width x height colour indices, top-down
    bool interlaced = false;            // rows stored in the four interlace passes
    bool control = false;               // a graphic control extension right before it
    int transparent = -1;               // its transparent index; -1: none
};

struct GifPicture {
    int width = 0, height = 0;             // the logical screen
    std::vector<std::uint32_t> palette;    // global colour table, 0xRRGGBB, 1 to 256 entries
    std::vector<GifImage> images;
    int repeatLast = 0;                    // the last image (and its extension) this many times more
};

// The file's bytes; empty when giflib refused something.
std::string EncodeGif(const GifPicture& picture);

// The rows of an image of height rows in the order an interlaced GIF stores them.
std::vector<int> InterlacedRowOrder(int height);

}  // namespace testsupport
