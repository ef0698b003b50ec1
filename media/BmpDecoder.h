// BMP, read by our own streaming reader: the headers Windows and OS/2 wrote (12-byte core,
// OS/2 2.x, 40-byte info, V2 to V5), palette, bit-field and run-length pixels. Rows reach
// the box scaler top-down a band at a time, so memory stays near the target's size
// whatever the picture's.
#pragma once

#include <cstdint>

#include "media/ByteSource.h"
#include "media/Picture.h"
#include "media/PictureHeader.h"

namespace media {

// What a BMP's headers say about its pixels, checked against each other.
struct BmpLayout {
    enum class Coding { Rgb, Bitfields, Rle8, Rle4 };
    int width = 0, height = 0;
    bool topDown = false;  // rows stored top row first (a negative height)
    bool core = false;     // OS/2 1.x: the 12-byte header, palette entries of 3 bytes
    int bitCount = 0;      // 1, 2, 4, 8, 16, 24 or 32
    Coding coding = Coding::Rgb;
    // Red, green, blue, alpha for 16 and 32 bits: the file's bit fields, or the defaults
    // of its bit count. Alpha is 0 (opaque) unless bit fields of a V3 or later header, or
    // BI_ALPHABITFIELDS, name one: the fourth byte of plain 32-bit pixels is not alpha.
    std::uint32_t masks[4] = {};
    std::uint64_t paletteOffset = 0;
    int paletteEntries = 0;  // those the file has room for before the pixels, at most 1 << bitCount
    int paletteEntrySize = 4;
    std::uint64_t dataOffset = 0;  // the pixels, as the file header places them
};

// Neither side may exceed this: the scaler keeps a few bytes per source column and per
// source row. Together the sides stay within MaxPictureBytes, since a BMP is read at its
// full size: its pixel count is its work.
constexpr int MaxBmpSide = 1 << 18;

// Reads and checks the headers at the start of source. NotAPicture for no BMP or a kind
// this reader does not take (JPEG or PNG inside, 64-bit pixels, OS/2 Huffman and RLE24,
// CMYK), Damaged for headers that contradict themselves or are cut short, TooLarge past
// the limits above, CannotRead on a read error.
Failure ReadBmpLayout(ByteSource& source, BmpLayout& layout);

// Decodes the BMP to exactly the target's size. Pixels the file leaves undefined (skipped
// by run-length codes, indices past the palette) are black, and so is alpha's
// transparency. A file cut short gives its complete rows, the rest black; Damaged when
// not one row is there. TooMuchWork for run-length codes far beyond what the picture's
// pixels need; Cancelled at the next band of rows after a cancel.
Failure DecodeBmp(ByteSource& source, const PictureHeader& header, const PixelTarget& target, DecodeControl& control);

}  // namespace media
