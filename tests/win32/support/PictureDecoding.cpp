/*
 * Decodes a picture file through the programs' own decoders, either straight into a buffer the
 * caller supplies or into a Bitmap that is filled only once decoding has succeeded.
 */
#include "support/PictureDecoding.h"

#include "win32/platform/PictureWorker.h"
#include "win32/platform/WinFileSource.h"

namespace testsupport {

media::Failure DecodeFile(const std::string& path, const media::PixelTarget& target, media::DecodeControl* control) {
    // Used when the caller passes no control, because Decode takes a reference.
    media::DecodeControl none;
    std::unique_ptr<media::ByteSource> source = win32::OpenFileSource(path);
    if (!source) return media::Failure::CannotRead;
    return win32::ProgramDecoders().Decode(*source, target, control ? *control : none);
}

bool DecodePicture(const std::string& path, int width, int height, Bitmap& out) {
    out = Bitmap{};
    // Checked before the allocation, so a refused size costs no memory.
    if (!media::DecodeSizeAllowed(width, height)) return false;
    Bitmap result;
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (DecodeFile(path, media::PixelTarget{result.pixels.data(), width, height}) != media::Failure::None) return false;
    result.width = width;
    result.height = height;
    out = std::move(result);
    return true;
}

}  // namespace testsupport
