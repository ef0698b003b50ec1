// Picture types by signature, the sizes in PNG, GIF and BMP headers (BMP's through the
// BMP decoder's reader), and a bounded walk of a JPEG's markers before libjpeg reads them.
// Read directly rather than through WIC, which under Wine decodes a whole image before it
// tells its size (and so falls over on a header that claims 60000 x 60000).
#include "media/PictureHeader.h"

#include <algorithm>
#include <cstring>

#include "media/BmpDecoder.h"

namespace media {

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }

bool ReadExactly(ByteReader& f, std::uint8_t* buffer, std::size_t n) { return f.Read(buffer, n) == n; }

void WholeFrame(PictureHeader& h) {
    h.frameLeft = h.frameTop = 0;
    h.frameWidth = h.width;
    h.frameHeight = h.height;
}

// Signature, then IHDR: length, "IHDR", width and height as 32-bit big-endian.
bool ReadPng(const std::uint8_t* b, PictureHeader& h) {
    if (std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    const std::uint32_t w = Be32(b + 16), hgt = Be32(b + 20);
    if (w == 0 || hgt == 0 || w > 0x7fffffffu || hgt > 0x7fffffffu) return false;
    h.width = static_cast<int>(w);
    h.height = static_cast<int>(hgt);
    WholeFrame(h);
    return true;
}

// The BMP decoder's own reading of the headers, so that every header accepted here is
// decoded as it was sized.
Failure ReadBmp(ByteSource& source, PictureHeader& h) {
    BmpLayout layout;
    if (const Failure f = ReadBmpLayout(source, layout); f != Failure::None) return f;
    h.width = layout.width;
    h.height = layout.height;
    WholeFrame(h);
    return Failure::None;
}

// How many blocks a header walk passes between two looks at the cancel flag.
constexpr int kBlocksPerCancelCheck = 4096;

bool CancelledAt(int blocks, const DecodeControl* control) {
    return blocks % kBlocksPerCancelCheck == 0 && control && control->Cancelled();
}

// Logical screen, then blocks up to the first image descriptor, which places the first
// frame. A logical screen of zero size (some encoders write one) takes the frame's.
Failure ReadGif(ByteReader& f, const std::uint8_t* b, PictureHeader& h, const DecodeControl* control) {
    h.width = static_cast<int>(Le16(b + 6));
    h.height = static_cast<int>(Le16(b + 8));
    const std::uint8_t flags = b[10];
    std::uint64_t at = 13;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);
    f.Seek(at);
    std::uint8_t block[9];
    // Each extension counts as a block, and so does each of its data sub-blocks.
    auto walked = [&, blocks = 0]() mutable {
        ++blocks;
        if (blocks > kGifMaxHeaderBlocks) return Failure::TooMuchWork;
        return CancelledAt(blocks, control) ? Failure::Cancelled : Failure::None;
    };
    for (;;) {
        if (!ReadExactly(f, block, 1)) return Failure::Damaged;
        if (block[0] == 0x2C) {  // image descriptor
            if (!ReadExactly(f, block, 9)) return Failure::Damaged;
            h.frameLeft = static_cast<int>(Le16(block));
            h.frameTop = static_cast<int>(Le16(block + 2));
            h.frameWidth = static_cast<int>(Le16(block + 4));
            h.frameHeight = static_cast<int>(Le16(block + 6));
            break;
        }
        if (block[0] != 0x21) return Failure::Damaged;  // trailer or garbage before any image
        if (const Failure stop = walked(); stop != Failure::None) return stop;
        if (!ReadExactly(f, block, 1)) return Failure::Damaged;  // extension label
        for (;;) {                                               // its data sub-blocks
            if (!ReadExactly(f, block, 1)) return Failure::Damaged;
            if (block[0] == 0) break;
            if (const Failure stop = walked(); stop != Failure::None) return stop;
            f.Seek(f.Position() + block[0]);
        }
    }
    if (h.frameWidth == 0 || h.frameHeight == 0) return Failure::Damaged;
    if (h.width == 0 || h.height == 0) {
        h.width = h.frameLeft + h.frameWidth;
        h.height = h.frameTop + h.frameHeight;
    }
    return Failure::None;
}

// A JPEG's markers from its start to its first scan, walked as libjpeg walks them (bytes
// between markers passed over, fill bytes 0xFF skipped, 0xFF 0x00 no marker, restart
// markers without a length): libjpeg's own walk, which reads the header, then goes no
// further than this one did. What libjpeg refuses on the way is left to it; so is a file
// that ends first.
Failure WalkJpeg(ByteReader& f, const DecodeControl* control) {
    f.Seek(2);  // past the start of image
    // The next byte, -1 at the end; a run of bytes other than 0xFF passed over at once.
    auto next = [&f](bool toMarker) {
        for (;;) {
            const std::uint8_t* bytes = nullptr;
            const std::size_t n = f.Peek(bytes);
            if (n == 0) return -1;
            if (!toMarker) {
                f.Consume(1);
                return int{bytes[0]};
            }
            const void* marker = std::memchr(bytes, 0xFF, n);
            if (marker) {
                f.Consume(static_cast<std::size_t>(static_cast<const std::uint8_t*>(marker) - bytes) + 1);
                return 0xFF;
            }
            f.Consume(n);
            if (f.Position() > kJpegMaxHeaderBytes) return -2;
        }
    };
    for (int markers = 1;; ++markers) {
        if (markers > kJpegMaxHeaderMarkers || f.Position() > kJpegMaxHeaderBytes) return Failure::TooMuchWork;
        if (CancelledAt(markers, control)) return Failure::Cancelled;
        int c;
        do {
            if ((c = next(true)) == -2) return Failure::TooMuchWork;
            if (c < 0) return Failure::None;
            while ((c = next(false)) == 0xFF) {
            }
            if (c < 0) return Failure::None;
        } while (c == 0);
        if (c == 0xDA || c == 0xD9 || c == 0xD8) return Failure::None;  // a scan, the end, another start
        if ((c >= 0xD0 && c <= 0xD7) || c == 0x01) continue;             // restart markers and TEM: no length
        std::uint8_t length[2];
        if (!ReadExactly(f, length, 2)) return Failure::None;
        const std::uint32_t bytes = Be16(length);
        if (bytes > 2) f.Seek(f.Position() + bytes - 2);
    }
}

// An ISO media file's first box, "ftyp": its major brand and the compatible brands that
// follow, as far as its first 64 bytes reach (what the header reading reads). AVIF's brands name AV1; HEIC's, HEVC; the general
// image brands ("mif1", "msf1") leave the codec to the file's items (read as HEIF).
PictureFormat SniffHeif(const std::uint8_t* b, std::size_t n) {
    if (n < 12 || std::memcmp(b + 4, "ftyp", 4) != 0) return PictureFormat::Unknown;
    const std::size_t end = std::min<std::size_t>({n, Be32(b), 64});
    bool image = false;
    for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // the minor version follows the major brand
        const std::uint8_t* brand = b + at;
        auto is = [&](const char* name) { return std::memcmp(brand, name, 4) == 0; };
        if (is("avif") || is("avis")) return PictureFormat::Avif;
        for (const char* heic : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"})
            if (is(heic)) return PictureFormat::Heif;
        if (is("mif1") || is("msf1")) image = true;
    }
    return image ? PictureFormat::Heif : PictureFormat::Unknown;
}

}  // namespace

PictureFormat SniffFormat(const std::uint8_t* b, std::size_t n) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureFormat::Jpeg;
    if (n >= 8 && std::memcmp(b, png, 8) == 0) return PictureFormat::Png;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return PictureFormat::Gif;
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return PictureFormat::Bmp;
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return PictureFormat::WebP;
    return SniffHeif(b, n);
}

Failure ReadPictureHeader(ByteSource& source, PictureHeader& header, const DecodeControl* control) {
    header = PictureHeader{};
    std::uint8_t b[64] = {};  // a HEIF file's first brands
    ByteReader reader(source, 4096);
    const std::size_t n = reader.Read(b, sizeof b);
    if (reader.Failed()) return Failure::CannotRead;
    header.format = SniffFormat(b, n);
    Failure failure = Failure::Damaged;
    switch (header.format) {
    case PictureFormat::Unknown: return Failure::NotAPicture;
    case PictureFormat::WebP:
    case PictureFormat::Heif:
    case PictureFormat::Avif: return Failure::None;
    case PictureFormat::Jpeg: failure = WalkJpeg(reader, control); break;
    case PictureFormat::Png: failure = n >= 24 && ReadPng(b, header) ? Failure::None : Failure::Damaged; break;
    case PictureFormat::Gif: failure = n >= 13 ? ReadGif(reader, b, header, control) : Failure::Damaged; break;
    case PictureFormat::Bmp: return ReadBmp(source, header);
    }
    return reader.Failed() ? Failure::CannotRead : failure;
}

}  // namespace media
