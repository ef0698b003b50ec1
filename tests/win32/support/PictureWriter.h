// Picture fixtures for the Windows tests, the benchmarks and the demo: real JPEG, GIF,
// BMP and PNG files written by the portable writers (tests/support), and broken ones made
// from them. Paths are UTF-8. Every writer returns false when the file could not be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/PictureBytes.h"

namespace testsupport {

// The type a path's extension names (.jpg/.jpeg, .gif, .bmp, .png, case ignored).
bool TypeFromExtension(const std::string& path, PictureType& type);

// Writes top-down 0xAARRGGBB pixels. JPEG: baseline, 4:2:0, quality 90; BMP: 24-bit,
// bottom-up; PNG: 8-bit RGBA, deflated. Alpha is kept by PNG only. GIF: one image whose
// palette is the colours used; pixels of more than 256 colours are refused (false, no
// file written), never quantised. The type need not match the path's extension: a PNG
// written to "x.jpg" is a renamed picture.
bool WritePixels(const std::string& path, PictureType type, int width, int height,
                 const std::vector<std::uint32_t>& argb);

// One colour, 0xRRGGBB, all over.
bool WriteSolid(const std::string& path, PictureType type, int width, int height, std::uint32_t rgb);
// Same, with the type taken from the extension.
bool WriteSolid(const std::string& path, int width, int height, std::uint32_t rgb);

// Plain bytes, for files that are no pictures (an empty string gives a zero-byte file).
bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// A real picture of the type whose bytes after its first headerBytes are replaced by a
// run of 0xA5 bytes: the signature reads right, the content does not. headerBytes 0
// keeps just the signature and the fields before the content proper (JPEG: the JFIF
// segment; PNG: the IHDR chunk; GIF: the logical screen; BMP: width and height).
bool WriteCorrupt(const std::string& path, PictureType type, int width, int height,
                  std::size_t headerBytes = 0);

// A real picture cut after its first keepBytes bytes.
bool WriteTruncated(const std::string& path, PictureType type, int width, int height,
                    std::uint32_t rgb, std::size_t keepBytes);

// A small real picture whose header is changed to claim claimedWidth x claimedHeight
// (for GIF the logical screen and the first image both; PNG keeps a valid checksum).
bool WriteClaimedSize(const std::string& path, PictureType type, int claimedWidth,
                      int claimedHeight);
inline bool WriteOversizedHeader(const std::string& path, PictureType type) {
    return WriteClaimedSize(path, type, 60000, 60000);
}

}  // namespace testsupport
