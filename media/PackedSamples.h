// Samples of 1, 2 or 4 bits packed from the high bits of each byte down, as BMP and PNG
// rows hold palette indices and low-depth grey, each looked up in a table of colours.
#pragma once

#include <cstdint>

namespace media {

inline void UnpackThroughTable(const std::uint8_t* in, int count, int bits, const std::uint32_t* table,
                               std::uint32_t* out) {
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int i = 0; i < count; ++i) {
        const int shift = 8 - bits * (i % perByte + 1);
        out[i] = table[(in[i / perByte] >> shift) & mask];
    }
}

}  // namespace media
