// A thread that decodes one picture at a time, at the size it will be drawn, straight
// into the DIB section that is drawn, and hands it to the window thread by a posted
// message. Create, use and destroy it on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "win32/platform/Scoped.h"

namespace win32 {

// What identifies a file's content without reading it: its size and last-write time.
// Both zero when the file cannot be found.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t writeTime = 0;
    bool operator==(const FileStamp& o) const { return size == o.size && writeTime == o.writeTime; }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp ReadFileStamp(const std::string& path);

// One picture at one drawn size.
struct PictureKey {
    std::string path;
    int width = 0, height = 0;
    bool operator==(const PictureKey& o) const { return width == o.width && height == o.height && path == o.path; }
    bool operator!=(const PictureKey& o) const { return !(*this == o); }
};

// A decoded picture, or the remembered failure to decode one.
struct DecodedPicture {
    PictureKey key;
    FileStamp stamp;        // of the file as it was opened for this decode
    ScopedBitmap bitmap;    // empty when the file could not be decoded
    double decodeMs = 0;    // how long the decode took on the worker
};

class PictureWorker {
public:
    // done runs on the window thread, from the message loop, once for every job that was
    // neither cancelled nor replaced, with the job's id.
    using Done = std::function<void(std::uint64_t id, DecodedPicture picture)>;
    explicit PictureWorker(Done done);
    // Cancels the running decode and waits for the thread to end.
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Decodes key's picture next: a job still waiting is dropped, a running one is
    // cancelled through its decoder's progress hook. Returns the job's id (never 0).
    std::uint64_t Start(const PictureKey& key);
    // Drops or cancels whatever is waiting or running; nothing more is reported for it.
    void Cancel();

    // Decodes started since creation, and those of them cancelled while they ran.
    std::uint64_t JobsStarted() const;
    std::uint64_t JobsCancelled() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace win32
