// Picture files as bytes, made without any system encoder: BMP and PNG written by hand
// (plain layouts only; PNG's data stored or deflated by zlib), the four-quadrant pattern the
// tests look for, and headers changed to claim another size. Shared by the native tests, the
// fuzz seeds and the Windows tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class PictureType { Jpeg, Gif, Bmp, Png };

// The type's usual file name extension, without the dot: "jpg", "gif", "bmp", "png".
const char* ExtensionOf(PictureType type);

// Four quadrants split at width/2 and height/2: colours top-left, top-right,
// bottom-left, bottom-right (0xRRGGBB), with the top byte set.
std::vector<std::uint32_t> Quadrants(int width, int height, std::uint32_t topLeft, std::uint32_t topRight,
                                     std::uint32_t bottomLeft, std::uint32_t bottomRight);

// Top-down 0x??RRGGBB pixels as a 24-bit BMP, rows stored bottom-up (topDown: top-down,
// with a negative height).
std::string EncodeBmp(int width, int height, const std::vector<std::uint32_t>& rgb, bool topDown = false);

// Top-down 0xAARRGGBB pixels as an 8-bit RGBA PNG, its image data in stored (uncompressed)
// deflate blocks.
std::string EncodePng(int width, int height, const std::vector<std::uint32_t>& argb);

// The same picture as common encoders write it, the size a real file has: each row with
// the filter whose bytes sum to least (as signed values), the rows deflated by zlib at its
// default level, in IDAT chunks of 8 KB.
std::string EncodeDeflatedPng(int width, int height, const std::vector<std::uint32_t>& argb);

// Changes the size fields of an encoded picture in place: JPEG's frame header, PNG's IHDR
// (its checksum kept valid), BMP's info header, GIF's logical screen and first image.
// False when the fields are not found.
bool ClaimSize(std::string& bytes, PictureType type, int width, int height);

}  // namespace testsupport
