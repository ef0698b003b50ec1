// Samples of 1, 2 or 4 bits packed from the high bits of each byte down, as BMP and PNG
// rows hold palette indices and low-depth grey, each looked up in a table of colours.
#pragma once

#include <cstdint>

namespace media {

// count samples of Bits bits each (1, 2 or 4, as the type says) to the colours table gives
// them.
template <int Bits>
inline void UnpackThroughTable(const std::uint8_t* in, int count, const std::uint32_t* table, std::uint32_t* out) {
    static_assert(Bits == 1 || Bits == 2 || Bits == 4, "packed samples are of 1, 2 or 4 bits");
    constexpr int perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    for (int i = 0; i < count; ++i) {
        const int shift = 8 - Bits * (i % perByte + 1);
        out[i] = table[(in[i / perByte] >> shift) & mask];
    }
}

}  // namespace media
