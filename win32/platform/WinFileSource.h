// Files as the decoders read them: a byte source over a Windows file handle, opened by
// its UTF-8 path (any name works), and the stamp that tells whether a file changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "media/ByteSource.h"
#include "media/PreparedPictures.h"

namespace win32 {

// What ends the reads of a source under way: a flag looked at before each read, and an
// event (a Windows event handle) set with it, which ends the wait for bytes that have not
// come (a pipe whose writer sends nothing). Either may be null. A read cancelled fails.
struct ReadCancel {
    const std::atomic<bool>* flag = nullptr;
    void* event = nullptr;
};

// The most a file that is no disk file (a named pipe) may hold: such a file has no size
// to read it at offsets by, so it is read whole into memory as it comes.
constexpr std::uint64_t MaxStreamBytes = 64u << 20;

// Opens path for reading, sharing it with writers and deleters. Null when it cannot be
// opened; error (when given) then says why. With cancel, its reads stop as it says.
std::unique_ptr<media::ByteSource> OpenFileSource(const std::string& path, std::string* error = nullptr,
                                                  const ReadCancel* cancel = nullptr);

// The file's size and last-write time; both zero when it cannot be found.
media::FileStamp ReadFileStamp(const std::string& path);

}  // namespace win32
