// Writes fixture pictures through the portable writers of tests/support: JPEG through
// libjpeg-turbo, GIF through giflib, BMP by hand and PNG deflated through zlib. Broken
// pictures are real ones with their bytes changed here.
#include "support/PictureWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "tests/support/GifWriter.h"
#include "tests/support/JpegWriter.h"
#include "win32/platform/Utf8.h"

namespace testsupport {

namespace {

// Changes ASCII letters only, so the bytes of other UTF-8 characters pass through and the locale
// plays no part.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The length test comes first because the subtraction would wrap for a string shorter than tail.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One image on a screen of its size, its global palette the colours used in the order met.
std::string GifOf(int width, int height, const std::vector<std::uint32_t>& argb) {
    GifPicture picture;
    picture.width = width;
    picture.height = height;
    GifImage image;
    image.width = width;
    image.height = height;
    image.indices.resize(argb.size());
    std::map<std::uint32_t, std::uint8_t> index;
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t colour = argb[i] & 0xFFFFFFu;
        auto it = index.find(colour);
        if (it == index.end()) {
            if (picture.palette.size() == 256) return {};
            it = index.emplace(colour, static_cast<std::uint8_t>(picture.palette.size())).first;
            picture.palette.push_back(colour);
        }
        image.indices[i] = it->second;
    }
    picture.images.push_back(std::move(image));
    return EncodeGif(picture);
}

std::string Encode(PictureType type, int width, int height, const std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * height) return {};
    switch (type) {
        case PictureType::Jpeg: return EncodeJpeg(width, height, argb);
        case PictureType::Gif: return GifOf(width, height, argb);
        case PictureType::Bmp: return EncodeBmp(width, height, argb);
        case PictureType::Png: break;
    }
    return EncodeDeflatedPng(width, height, argb);
}

}  // namespace

// Leaves type unchanged when the extension is unknown, so callers must check the result before
// using it.
bool TypeFromExtension(const std::string& path, PictureType& type) {
    const std::string p = Lower(path);
    if (EndsWith(p, ".jpg") || EndsWith(p, ".jpeg")) type = PictureType::Jpeg;
    else if (EndsWith(p, ".gif")) type = PictureType::Gif;
    else if (EndsWith(p, ".bmp")) type = PictureType::Bmp;
    else if (EndsWith(p, ".png")) type = PictureType::Png;
    else return false;
    return true;
}

bool WritePixels(const std::string& path, PictureType type, int width, int height,
                 const std::vector<std::uint32_t>& argb) {
    const std::string bytes = Encode(type, width, height, argb);
    return !bytes.empty() && WriteBytes(path, bytes);
}

bool WriteSolid(const std::string& path, PictureType type, int width, int height, std::uint32_t rgb) {
    if (width <= 0 || height <= 0) return false;
    return WritePixels(path, type, width, height,
                       std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb | 0xFF000000u));
}

bool WriteSolid(const std::string& path, int width, int height, std::uint32_t rgb) {
    PictureType type;
    // type has no value until TypeFromExtension succeeds, so the order of the two calls matters.
    return TypeFromExtension(path, type) && WriteSolid(path, type, width, height, rgb);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = _wfopen(win32::Widen(path).c_str(), L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered data may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadBytes(const std::string& path) {
    std::string bytes;
    std::FILE* f = _wfopen(win32::Widen(path).c_str(), L"rb");
    if (!f) return bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

bool WriteCorrupt(const std::string& path, PictureType type, int width, int height,
                  std::size_t headerBytes) {
    std::string bytes = Encode(type, width, height, Quadrants(width, height, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF));
    if (headerBytes == 0) {
        switch (type) {
            case PictureType::Jpeg: headerBytes = 20; break;
            case PictureType::Png: headerBytes = 33; break;
            case PictureType::Gif: headerBytes = 13; break;
            case PictureType::Bmp: headerBytes = 26; break;
        }
    }
    if (bytes.size() <= headerBytes) return false;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(headerBytes), bytes.end(), '\xA5');
    return WriteBytes(path, bytes);
}

bool WriteTruncated(const std::string& path, PictureType type, int width, int height,
                    std::uint32_t rgb, std::size_t keepBytes) {
    if (width <= 0 || height <= 0) return false;
    std::string bytes = Encode(type, width, height,
                               std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb | 0xFF000000u));
    if (bytes.size() <= keepBytes) return false;
    bytes.resize(keepBytes);
    return WriteBytes(path, bytes);
}

bool WriteClaimedSize(const std::string& path, PictureType type, int claimedWidth,
                      int claimedHeight) {
    std::string bytes = Encode(type, 16, 16, std::vector<std::uint32_t>(16 * 16, 0xFF808080u));
    return ClaimSize(bytes, type, claimedWidth, claimedHeight) && WriteBytes(path, bytes);
}

}  // namespace testsupport
