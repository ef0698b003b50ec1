// The libraries' own decodes that the benchmark measures ours against, one for each format
// besides JPEG (bench/TurboScaled.h): libspng's whole-picture decode then our box filter,
// libwebp's one-call decode through its scaler (as dwebp -scale does), a plain read of a
// whole BMP file then our box filter, and libheif's whole decode then our box filter. Each leaves width x height 0x00RRGGBB pixels in
// out; false on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

bool SpngWholeDecode(const std::string& path, int width, int height, std::vector<std::uint32_t>& out);
bool WebPScaledDecode(const std::string& path, int width, int height, std::vector<std::uint32_t>& out);
// libheif's whole-picture decode of the primary picture (its grid's tiles side by side on
// libheif's own threads; an AVIF through dav1d) to 8-bit RGB, then our box filter.
bool HeifWholeDecode(const std::string& path, int width, int height, std::vector<std::uint32_t>& out);
// 24- and 32-bit uncompressed files only, as the benchmark writes them.
bool PlainBmpRead(const std::string& path, int width, int height, std::vector<std::uint32_t>& out);

}  // namespace bench
