// WebP fixtures for the Windows tests, written by the tests themselves: a lossless (VP8L)
// picture of one colour. Every pixel is the one symbol of each of its prefix codes, so
// the picture takes no bits beyond its headers.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// The bytes of a width x height WebP of colour 0xRRGGBB, opaque; width and height 1 to 16384.
std::string SolidWebp(int width, int height, std::uint32_t rgb);
// Writes it to path (UTF-8); false when the file could not be written.
bool WriteSolidWebp(const std::string& path, int width, int height, std::uint32_t rgb);

}  // namespace testsupport
