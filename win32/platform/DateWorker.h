// A thread that reads the dates of pictures for a show, at the lowest priority: first the
// date index file, then for each job it stats each file, reads the EXIF date
// (media/PhotoDate) only of those the index does not know as they are, never opens a file
// whose data is not on the machine, and hands the index and each job's findings to the
// window thread by posted messages. Create, use and destroy it on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "display/DateServices.h"

namespace win32 {

class DateWorker : public display::DateReader {
public:
    // The files it opens for their dates; by default the Windows files themselves. A test
    // holds a read with a source of its own.
    using Opener = std::function<std::unique_ptr<media::ByteSource>(const std::string& path)>;

    explicit DateWorker(Opener open = {});
    // Drops the jobs still waiting and waits for the one under way to end (a date read
    // fetches at most a few pages).
    ~DateWorker() override;
    DateWorker(const DateWorker&) = delete;
    DateWorker& operator=(const DateWorker&) = delete;

    // False when the worker could not be started (no window for its reports, no thread).
    bool Ok() const;
    void LoadIndex(const std::string& path) override;
    void Read(display::DateJob job, bool urgent) override;
    std::size_t Pending() const override;

    // Files opened for their dates since creation, and the bytes fetched from them.
    std::uint64_t FilesRead() const;
    std::uint64_t BytesRead() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace win32
