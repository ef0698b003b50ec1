#include "tests/support/PictureBytes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <zlib.h>

namespace testsupport {

namespace {

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    return static_cast<std::uint32_t>(crc32_z(0, p, n));
}

void PutBe16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v);
}
void PutBe32(std::string& b, std::size_t at, std::uint32_t v) {
    PutBe16(b, at, v >> 16);
    PutBe16(b, at + 2, v & 0xFFFF);
}
void PutLe16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}
void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
    PutLe16(b, at, v & 0xFFFF);
    PutLe16(b, at + 2, v >> 16);
}
std::uint32_t Byte(const std::string& b, std::size_t at) { return static_cast<std::uint8_t>(b[at]); }

void AppendBe32(std::string& b, std::uint32_t v) {
    b.append(4, '\0');
    PutBe32(b, b.size() - 4, v);
}

// A PNG chunk: length, type, data, and the checksum of type and data.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBe32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png += std::string(type, 4) + data;
    AppendBe32(png, Crc32(reinterpret_cast<const std::uint8_t*>(png.data()) + start, png.size() - start));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each) and its Adler-32.
std::string StoredZlib(const std::string& raw) {
    std::string z("\x78\x01", 2);
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n), static_cast<char>(~n >> 8)};
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    AppendBe32(z, static_cast<std::uint32_t>(adler32_z(1, reinterpret_cast<const Bytef*>(raw.data()), raw.size())));
    return z;
}

// The signature and the IHDR chunk of an 8-bit RGBA picture.
std::string PngStart(int width, int height) {
    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string header(13, '\0');
    PutBe32(header, 0, static_cast<std::uint32_t>(width));
    PutBe32(header, 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits a sample
    header[9] = 6;  // RGBA; compression, filter and interlace methods 0
    AppendChunk(png, "IHDR", header);
    return png;
}

// Row y of 0xAARRGGBB pixels as PNG's RGBA bytes.
void RgbaRow(const std::vector<std::uint32_t>& argb, int width, int y, std::uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
        row[4 * x] = static_cast<std::uint8_t>(p >> 16);
        row[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
        row[4 * x + 2] = static_cast<std::uint8_t>(p);
        row[4 * x + 3] = static_cast<std::uint8_t>(p >> 24);
    }
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A row of n bytes, 4 a pixel, under filter type 0 to 4 (none, sub, up, average, Paeth)
// into out after the type byte; above is the row before, unfiltered (zeros for the first).
void FilterRow(int type, const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(type);
    for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= 4 ? row[i - 4] : 0, up = above[i], upLeft = i >= 4 ? above[i - 4] : 0;
        int predicted = 0;
        switch (type) {
            case 1: predicted = left; break;
            case 2: predicted = up; break;
            case 3: predicted = (left + up) / 2; break;
            case 4: predicted = Paeth(left, up, upLeft); break;
            default: break;
        }
        out[i + 1] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// The sum of a filtered row's bytes taken as signed values, by which the filter is chosen.
std::uint64_t SignedSum(const std::vector<std::uint8_t>& filtered) {
    std::uint64_t sum = 0;
    for (std::size_t i = 1; i < filtered.size(); ++i) sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
    return sum;
}

}  // namespace

const char* ExtensionOf(PictureType type) {
    switch (type) {
        case PictureType::Jpeg: return "jpg";
        case PictureType::Gif: return "gif";
        case PictureType::Bmp: return "bmp";
        case PictureType::Png: return "png";
    }
    return "?";
}

std::vector<std::uint32_t> Quadrants(int width, int height, std::uint32_t topLeft, std::uint32_t topRight,
                                     std::uint32_t bottomLeft, std::uint32_t bottomRight) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const std::uint32_t c = bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
            pixels[static_cast<std::size_t>(y) * width + x] = c | 0xFF000000u;
        }
    return pixels;
}

std::string EncodeBmp(int width, int height, const std::vector<std::uint32_t>& rgb, bool topDown) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height) return {};
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t dataSize = stride * static_cast<std::size_t>(height);
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLe32(b, 2, static_cast<std::uint32_t>(54 + dataSize));
    PutLe32(b, 10, 54);                                      // where the rows start
    PutLe32(b, 14, 40);                                      // BITMAPINFOHEADER
    PutLe32(b, 18, static_cast<std::uint32_t>(width));
    PutLe32(b, 22, topDown ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height));
    PutLe16(b, 26, 1);                                       // planes
    PutLe16(b, 28, 24);                                      // bits a pixel, no compression
    PutLe32(b, 34, static_cast<std::uint32_t>(dataSize));
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        std::string row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = rgb[static_cast<std::size_t>(y) * width + x];
            row[3 * x] = static_cast<char>(p);
            row[3 * x + 1] = static_cast<char>(p >> 8);
            row[3 * x + 2] = static_cast<char>(p >> 16);
        }
        b += row;
    }
    return b;
}

std::string EncodePng(int width, int height, const std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * height) return {};
    std::string png = PngStart(width, height);
    const std::size_t n = static_cast<std::size_t>(width) * 4;
    std::string raw(static_cast<std::size_t>(height) * (n + 1), '\0');  // each row's filter byte: none
    for (int y = 0; y < height; ++y)
        RgbaRow(argb, width, y, reinterpret_cast<std::uint8_t*>(&raw[static_cast<std::size_t>(y) * (n + 1) + 1]));
    AppendChunk(png, "IDAT", StoredZlib(raw));
    AppendChunk(png, "IEND", std::string());
    return png;
}

std::string EncodeDeflatedPng(int width, int height, const std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * height) return {};
    z_stream z{};
    // Filtered rows deflate best with zlib's strategy for them.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK) return {};
    std::string png = PngStart(width, height);
    const std::size_t n = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> row(n), above(n, 0);
    std::array<std::vector<std::uint8_t>, 5> filtered;
    for (auto& f : filtered) f.resize(n + 1);
    std::array<Bytef, 8192> chunk;
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    // Deflates what is given (all of it, with finish), putting out each full chunk.
    const auto deflateSome = [&](const std::uint8_t* data, std::size_t size, bool finish) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        for (;;) {
            const int result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) return false;
            const bool full = z.avail_out == 0;
            if (full || (finish && result == Z_STREAM_END)) {
                AppendChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out));
                z.next_out = chunk.data();
                z.avail_out = static_cast<uInt>(chunk.size());
            }
            if (finish ? result == Z_STREAM_END : z.avail_in == 0 && !full) return true;
        }
    };
    bool ok = true;
    for (int y = 0; ok && y < height; ++y) {
        RgbaRow(argb, width, y, row.data());
        std::size_t best = 0;
        std::uint64_t bestSum = UINT64_MAX;
        for (int type = 0; type < 5; ++type) {
            FilterRow(type, row.data(), above.data(), n, filtered[type].data());
            const std::uint64_t sum = SignedSum(filtered[type]);
            if (sum < bestSum) {
                bestSum = sum;
                best = static_cast<std::size_t>(type);
            }
        }
        ok = deflateSome(filtered[best].data(), n + 1, false);
        row.swap(above);
    }
    ok = ok && deflateSome(nullptr, 0, true);
    deflateEnd(&z);
    if (!ok) return {};
    AppendChunk(png, "IEND", std::string());
    return png;
}

bool ClaimSize(std::string& b, PictureType type, int w, int h) {
    const auto uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
    switch (type) {
        case PictureType::Jpeg: {
            // Walk the marker segments to the frame header (SOF0..SOF15 but DHT, JPG, DAC).
            std::size_t pos = 2;
            while (pos + 9 <= b.size() && Byte(b, pos) == 0xFF) {
                const std::uint32_t marker = Byte(b, pos + 1);
                if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                    PutBe16(b, pos + 5, uh);
                    PutBe16(b, pos + 7, uw);
                    return true;
                }
                pos += 2 + ((Byte(b, pos + 2) << 8) | Byte(b, pos + 3));
            }
            return false;
        }
        case PictureType::Png: {
            if (b.size() < 33) return false;
            PutBe32(b, 16, uw);
            PutBe32(b, 20, uh);
            PutBe32(b, 29, Crc32(reinterpret_cast<const std::uint8_t*>(b.data()) + 12, 17));
            return true;
        }
        case PictureType::Bmp: {
            if (b.size() < 26) return false;
            const bool topDown = Byte(b, 25) & 0x80;
            PutLe32(b, 18, uw);
            PutLe32(b, 22, topDown ? 0u - uh : uh);
            return true;
        }
        case PictureType::Gif: {
            if (b.size() < 13) return false;
            PutLe16(b, 6, uw);
            PutLe16(b, 8, uh);
            std::size_t pos = 13;
            if (Byte(b, 10) & 0x80) pos += 3u << ((Byte(b, 10) & 7) + 1);
            while (pos < b.size() && Byte(b, pos) == 0x21) {
                pos += 2;
                while (pos < b.size() && Byte(b, pos) != 0) pos += 1 + Byte(b, pos);
                ++pos;
            }
            if (pos + 9 > b.size() || Byte(b, pos) != 0x2C) return false;
            PutLe16(b, pos + 5, uw);
            PutLe16(b, pos + 7, uh);
            return true;
        }
    }
    return false;
}

}  // namespace testsupport
