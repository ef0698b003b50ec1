// A WebP lossless file: the RIFF container, the VP8L header (signature, size, alpha hint,
// version), no transforms, no colour cache, one group of five prefix codes (green, red,
// blue, alpha, distance), each a "simple" code of a single symbol, whose codes have no
// bits: so the pixels themselves take none.
#include "support/WebpWriter.h"

#include "support/PictureWriter.h"

namespace testsupport {

namespace {

// Bits packed from the least significant end, as VP8L reads them.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0) bytes_.push_back('\0');
            if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << used_));
            used_ = (used_ + 1) % 8;
        }
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    int used_ = 0;
};

void PutLittleEndian(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A prefix code of the one symbol: simple, one symbol, in 1 or 8 bits.
void PutSingleSymbolCode(BitWriter& bits, std::uint32_t symbol) {
    bits.Put(1, 1);  // simple code
    bits.Put(0, 1);  // one symbol
    const bool wide = symbol > 1;
    bits.Put(wide ? 1 : 0, 1);
    bits.Put(symbol, wide ? 8 : 1);
}

}  // namespace

std::string SolidWebp(int width, int height, std::uint32_t rgb) {
    BitWriter bits;
    bits.Put(0x2F, 8);  // the VP8L signature
    bits.Put(static_cast<std::uint32_t>(width - 1), 14);
    bits.Put(static_cast<std::uint32_t>(height - 1), 14);
    bits.Put(0, 1);  // no alpha in use
    bits.Put(0, 3);  // version 0
    bits.Put(0, 1);  // no transform
    bits.Put(0, 1);  // no colour cache
    bits.Put(0, 1);  // one group of prefix codes for the whole picture
    PutSingleSymbolCode(bits, (rgb >> 8) & 0xFF);   // green (a literal)
    PutSingleSymbolCode(bits, (rgb >> 16) & 0xFF);  // red
    PutSingleSymbolCode(bits, rgb & 0xFF);          // blue
    PutSingleSymbolCode(bits, 0xFF);                // alpha
    PutSingleSymbolCode(bits, 0);                   // distance, never used
    std::string chunk = bits.Bytes();
    const auto chunkSize = static_cast<std::uint32_t>(chunk.size());
    if (chunk.size() % 2) chunk.push_back('\0');  // chunks are padded to an even size

    std::string file = "RIFF";
    PutLittleEndian(file, static_cast<std::uint32_t>(4 + 8 + chunk.size()));
    file += "WEBPVP8L";
    PutLittleEndian(file, chunkSize);
    return file + chunk;
}

bool WriteSolidWebp(const std::string& path, int width, int height, std::uint32_t rgb) {
    return WriteBytes(path, SolidWebp(width, height, rgb));
}

}  // namespace testsupport
