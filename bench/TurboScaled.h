// libjpeg-turbo's own scaled decode, as `djpeg -scale 1/N` does it: the whole picture at
// the DCT scale our decoder picks, no box filter. The benchmark's yardstick for JPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Decodes the JPEG at path at 1/denominator into out (B,G,R,X rows). False on failure.
bool TurboScaledDecode(const std::string& path, int denominator, std::vector<std::uint8_t>& out);

}  // namespace bench
