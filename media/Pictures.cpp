// Picture sizes and decoding by the file's content: JPEG through libjpeg-turbo, GIF
// through giflib, BMP and PNG through WIC. Sizes are checked against the memory limit
// before anything is decoded.
#include "media/Pictures.h"

#include <new>

#include "media/GifDecoder.h"
#include "media/JpegDecoder.h"
#include "media/PictureHeader.h"
#include "win32/platform/WicDecoder.h"

namespace win32 {

namespace {

// The header, with a JPEG's size filled in from libjpeg; false for anything that is no
// loadable picture, including one too large to decode.
bool ReadHeader(std::FILE* file, PictureHeader& header) {
    if (!ReadPictureHeader(file, header)) return false;
    if (header.format == PictureFormat::Jpeg) {
        if (std::fseek(file, 0, SEEK_SET) != 0) return false;
        if (!ReadJpegSize(file, header.width, header.height)) return false;
        header.frameWidth = header.width;
        header.frameHeight = header.height;
    }
    // A GIF's first image may claim more than its logical screen.
    return DecodeSizeAllowed(header.width, header.height) &&
           DecodeSizeAllowed(header.frameWidth, header.frameHeight);
}

}  // namespace

bool WinPictureSource::ReadSize(const std::string& path, int& width, int& height) {
    FilePtr file = OpenForReading(path);
    PictureHeader header;
    if (!file || !ReadHeader(file.get(), header)) return false;
    width = header.width;
    height = header.height;
    return true;
}

bool DecodePicture(const std::string& path, const PixelTarget& target, DecodeControl* control) {
    if (!target.pixels || !DecodeSizeAllowed(target.width, target.height)) return false;
    DecodeControl none;
    DecodeControl& c = control ? *control : none;
    FilePtr file = OpenForReading(path);
    PictureHeader header;
    if (!file || !ReadHeader(file.get(), header)) return false;
    try {
        if (header.format == PictureFormat::Jpeg)
            return std::fseek(file.get(), 0, SEEK_SET) == 0 && DecodeJpeg(file.get(), target, c);
        if (header.format == PictureFormat::Gif)
            return std::fseek(file.get(), 0, SEEK_SET) == 0 && DecodeGif(file.get(), header, target, c);
        file.reset();  // WIC opens the file itself
        return DecodeWithWic(path, header, target, c);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool DecodePicture(const std::string& path, int width, int height, Bitmap& out) {
    out = Bitmap{};
    if (!DecodeSizeAllowed(width, height)) return false;
    Bitmap result;
    try {
        result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!DecodePicture(path, PixelTarget{result.pixels.data(), width, height})) return false;
    result.width = width;
    result.height = height;
    out = std::move(result);
    return true;
}

}  // namespace win32
