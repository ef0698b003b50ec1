#include "tests/support/PictureBytes.h"

#include <algorithm>

namespace testsupport {

namespace {

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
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
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    AppendBe32(z, (b << 16) | a);
    return z;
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
    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string header(13, '\0');
    PutBe32(header, 0, static_cast<std::uint32_t>(width));
    PutBe32(header, 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits a sample
    header[9] = 6;  // RGBA; compression, filter and interlace methods 0
    AppendChunk(png, "IHDR", header);
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
            raw += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p), static_cast<char>(p >> 24)};
        }
    }
    AppendChunk(png, "IDAT", StoredZlib(raw));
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
