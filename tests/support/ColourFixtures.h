// Colour profiles and pictures that carry them, for the colour tests, the fuzz seeds and
// the Windows tests: profiles made with lcms2 (sRGB, Display P3, spaces like Adobe RGB
// (1998) and ProPhoto RGB, a grey one, and kinds no picture can use), put into a JPEG's
// APP2 markers, a PNG's iCCP chunk or a WebP's ICCP chunk.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

enum class TestProfile {
    Srgb,
    DisplayP3,     // P3 primaries, D65, sRGB's curve
    AdobeRgbLike,  // Adobe RGB (1998)'s primaries, D65, gamma 563/256
    ProPhotoLike,  // ProPhoto RGB's primaries, D50, gamma 1.8
    Grey,          // grey, gamma 2.2
    Lab,           // a Lab colour space profile: not for RGB pixels
    Cmyk,          // a CMYK printer's profile (a table of two points a side)
    DeviceLink,    // a device link (RGB to RGB): no picture's own colours
    TableRgb,      // sRGB's colours as a table (a CLUT of 17 points a side) to Lab, no matrix
};

// The profile's ICC bytes.
std::string MakeProfile(TestProfile profile);

// An APP2 segment (marker, length, data) of part `number` of `count` of a profile.
std::string JpegIccSegment(int number, int count, const std::string& bytes);
// The segments put into the JPEG right after its SOI marker.
std::string WithJpegSegments(const std::string& jpeg, const std::string& segments);
// The profile in APP2 segments of at most partBytes each, right after the SOI marker:
// in order, or in the order of the parts' indexes (from 0) given.
std::string WithJpegProfile(const std::string& jpeg, const std::string& profile, std::size_t partBytes = 65519,
                            const std::vector<int>& order = {});

// A PNG chunk with its checksum (or a wrong one).
std::string PngChunk(const char* type, const std::string& data, bool wrongChecksum = false);
// The data of an iCCP chunk: a name, a nul, method 0, then the profile deflated.
std::string IccpData(const std::string& profile);
// The chunks put into the PNG right after its IHDR.
std::string WithPngChunks(const std::string& png, const std::string& chunks);

// A simple WebP (one VP8 or VP8L chunk) made an extended one of width x height that
// carries profile in an ICCP chunk; with flagOnly, the VP8X chunk says there is a
// profile and none follows.
std::string WithWebPProfile(const std::string& webp, int width, int height, const std::string& profile,
                            bool flagOnly = false);

}  // namespace testsupport
