#include "win32/platform/WinPictureSource.h"

#include "win32/platform/PictureWorker.h"
#include "win32/platform/WinFileSource.h"

namespace win32 {

bool WinPictureSource::ReadSize(const std::string& path, int& width, int& height) {
    std::unique_ptr<media::ByteSource> source = OpenFileSource(path);
    return source && ProgramDecoders().ReadSize(*source, width, height) == media::Failure::None;
}

}  // namespace win32
