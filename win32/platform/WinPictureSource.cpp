/*
 * Opens a picture file and has the decoders read its width and height; a failure at either step
 * comes back as a zero size with the reason as text.
 */
#include "win32/platform/WinPictureSource.h"

#include "win32/platform/PictureWorker.h"
#include "win32/platform/WinFileSource.h"

namespace win32 {

toolkit::PictureSize WinPictureSource::ReadSize(const std::string& path) {
    std::unique_ptr<media::ByteSource> source = OpenFileSource(path);
    if (!source) return {0, 0, media::FailureText(media::Failure::CannotRead)};
    toolkit::PictureSize size;
    const media::Failure failure = ProgramDecoders().ReadSize(*source, size.Width, size.Height);
    if (failure != media::Failure::None) return {0, 0, media::FailureText(failure)};
    return size;
}

}  // namespace win32
