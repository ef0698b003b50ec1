// The orientation tag of an EXIF block, read from its TIFF header and first directory.
#include "media/Exif.h"

namespace media {

int ExifOrientation(const std::uint8_t* t, std::size_t n) {
    if (n < 8 || (t[0] != 'I' && t[0] != 'M') || t[1] != t[0]) return 1;
    const bool big = t[0] == 'M';
    // Neither reader checks bounds: the caller must first prove the offset lies inside n.
    auto u16 = [&](std::size_t at) { return big ? (t[at] << 8) | t[at + 1] : t[at] | (t[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        return big ? (std::uint32_t(u16(at)) << 16) | std::uint32_t(u16(at + 2))
                   : std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16);
    };
    if (u16(2) != 42) return 1;
    const std::uint32_t ifd = u32(4);
    // n is at least 8 here, so n - 2 cannot wrap and the two-byte entry count fits.
    if (ifd < 8 || ifd > n - 2) return 1;
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * static_cast<std::size_t>(i);
        // An orientation found before the cut still counts.
        if (e + 12 > n) return 1;
        if (u16(e) != 0x0112) continue;
        // A SHORT sits in the first two value bytes: big-endian 00 06 00 00 gives 6, where u32
        // would give 393216.
        const int value = u16(e + 8);
        return u16(e + 2) == 3 && u32(e + 4) == 1 && value >= 1 && value <= 8 ? value : 1;  // one SHORT
    }
    return 1;
}

}  // namespace media
