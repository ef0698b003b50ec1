// Files as the decoders read them: a byte source over a Windows file handle, opened by
// its UTF-8 path (any name works), and the stamp that tells whether a file changed.
#pragma once

#include <memory>
#include <string>

#include "media/ByteSource.h"
#include "media/PreparedPictures.h"

namespace win32 {

// Opens path for reading, sharing it with writers and deleters. Null when it cannot be
// opened; error (when given) then says why.
std::unique_ptr<media::ByteSource> OpenFileSource(const std::string& path, std::string* error = nullptr);

// The file's size and last-write time; both zero when it cannot be found.
media::FileStamp ReadFileStamp(const std::string& path);

}  // namespace win32
