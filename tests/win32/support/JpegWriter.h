// JPEG fixtures written with libjpeg-turbo itself, for what WIC's encoder cannot make:
// a chosen quality, progressive files, CMYK and YCCK with or without Adobe's marker, an
// EXIF orientation tag, and a file crafted to be slow. Paths are UTF-8; every writer
// returns false on failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    int orientation = 0;  // an EXIF block with this orientation tag when 1 to 65535
};

// Top-down 0x??RRGGBB pixels as a YCbCr JPEG.
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb,
               const JpegOptions& options = {});

// The same with each row of width pixels made by make as it is written, for pictures too
// large to hold whole.
bool WriteJpegRows(const std::string& path, int width, int height,
                   const std::function<void(int y, std::uint32_t* rgb)>& make, const JpegOptions& options = {});

// Ink values as stored in the file, 0xCCMMYYKK a pixel, in a CMYK or (ycck) YCCK JPEG.
// With adobe the file carries Adobe's marker, whose readers take the stored values as
// inverted (255 is no ink), as Photoshop writes them; without it, 255 is full ink.
bool WriteCmykJpeg(const std::string& path, int width, int height, const std::vector<std::uint32_t>& cmyk,
                   bool ycck, bool adobe);

// A progressive, arithmetic-coded JPEG that libjpeg takes whole and that would keep a
// decoder busy for seconds (fewer than 30 scans, 9 passes over the blocks): a pixel
// checkerboard puts a coefficient into the last place of every block, and each of its
// scans visits every place of every block, almost for free in file bytes.
bool WriteSlowJpeg(const std::string& path, int width, int height);

// An EXIF APP1 segment with the orientation tag, in little- or big-endian TIFF order.
std::string ExifOrientationSegment(int orientation, bool bigEndian = false);

}  // namespace testsupport
