// JPEG fixtures written with libjpeg-turbo itself, in memory: a chosen quality, baseline
// or progressive, 4:2:0 or 4:4:4 chroma, restart markers, arithmetic coding, greyscale,
// CMYK and YCCK with or without Adobe's marker, an EXIF orientation tag, and a file
// crafted to be slow. Every writer gives the file's bytes, empty when libjpeg refused
// something.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// One scan of a JPEG written scan by scan: its components (by index), the band of
// coefficients it codes (zig-zag order, 0 the DC) and its successive approximation: the
// bit it refines from (0 for a first scan) and the bit it codes down to.
struct JpegScanScript {
    int components = 1;
    int component[4] = {};
    int ss = 0, se = 0, ah = 0, al = 0;
};

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    int orientation = 0;       // an EXIF block with this orientation tag when 1 to 65535
    bool fullChroma = false;   // 4:4:4 instead of 4:2:0
    int restartRows = 0;       // a restart marker every this many rows of MCUs; 0: none
    bool arithmetic = false;   // arithmetic coding instead of Huffman
    bool grey = false;         // one component, the pixels' luminance
    std::vector<JpegScanScript> scans{};  // when not empty: these scans, in this order
    std::string dateTaken{};  // an EXIF block with this DateTimeOriginal ("YYYY:MM:DD HH:MM:SS") when not empty
};

// Top-down 0x??RRGGBB pixels as a YCbCr (or greyscale) JPEG.
std::string EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& rgb,
                       const JpegOptions& options = {});

// The same with each row of width pixels made by make as it is compressed, for pictures
// too large to hold whole.
std::string EncodeJpegRows(int width, int height, const std::function<void(int y, std::uint32_t* rgb)>& make,
                           const JpegOptions& options = {});

// Ink values as stored in the file, 0xCCMMYYKK a pixel, in a CMYK or (ycck) YCCK JPEG.
// With adobe the file carries Adobe's marker, whose readers take the stored values as
// inverted (255 is no ink), as Photoshop writes them; without it, 255 is full ink.
std::string EncodeCmykJpeg(int width, int height, const std::vector<std::uint32_t>& cmyk, bool ycck, bool adobe,
                           const JpegOptions& options = {});

// A progressive, arithmetic-coded JPEG that libjpeg takes whole and that would keep a
// decoder busy for seconds (fewer than 30 scans, 9 passes over the blocks): a pixel
// checkerboard puts a coefficient into the last place of every block, and each of its
// scans visits every place of every block, almost for free in file bytes.
std::string EncodeSlowJpeg(int width, int height);

// An EXIF APP1 segment with the orientation tag, in little- or big-endian TIFF order.
std::string ExifOrientationSegment(int orientation, bool bigEndian = false);
// One with the orientation tag (when 1 to 65535) and DateTimeOriginal in the EXIF
// directory (when dateTaken is not empty), little-endian.
std::string ExifSegment(int orientation, const std::string& dateTaken);

}  // namespace testsupport
