// Threads that each decode one picture at a time, at the size it will be drawn, straight
// into the DIB section that is drawn, or read one picture's header, and hand the result
// to the window thread by a posted message: the job runner of media::PreparedPictures, a
// lane a thread (a second where the machine has the processors for it). Create, use and
// destroy it on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/PictureDecoders.h"
#include "media/PreparedPictures.h"
#include "win32/platform/Scoped.h"

namespace win32 {

// A decoded picture as the window draws it, with its soft background when one was asked for.
class DibPicture : public media::HeldPicture {
public:
    explicit DibPicture(ScopedBitmap bitmap, ScopedBitmap background = ScopedBitmap())
        : bitmap_(std::move(bitmap)), background_(std::move(background)) {}
    HBITMAP Get() const { return bitmap_.Get(); }
    HBITMAP Background() const { return background_.Get(); }

private:
    ScopedBitmap bitmap_;
    ScopedBitmap background_;
};

// The decoders of the program: every one that media/ builds in (ProgramDecoders.cpp, in
// win32_decoders), or JPEG's alone for Drowsel (programs/DrowselDecoders.cpp).
const media::PictureDecoders& ProgramDecoders();

// The colour management of the program's pictures, made on the worker's thread for its
// decodes: Lumora's converts each picture from its profile to the display's
// (ProgramColours.cpp, in win32_colours); Drowsel's pictures are its own and have no
// profile (programs/DrowselColours.cpp: none).
std::unique_ptr<media::ColourManagement> ProgramColourManagement();

class PictureWorker : public media::PictureJobs {
public:
    // done runs on the window thread, from the message loop, once for every job that was
    // neither cancelled nor replaced, with the job's id.
    using Done = std::function<void(std::uint64_t id, media::DecodedPicture picture)>;
    // refuse, for the tests, stands for a full message queue: while it returns true, the
    // thread's reports are refused as such a queue refuses a post.
    explicit PictureWorker(Done done, std::function<bool()> refuse = nullptr);
    // Cancels the running decode and waits for the thread to end.
    ~PictureWorker() override;
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Two lanes where the machine has two processors or more, else one.
    int Lanes() const override;
    // Decodes key's picture next in lane: a job still waiting there is dropped, a running
    // one is cancelled through its decoder's progress hook; the other lane's goes on.
    // Returns the job's id; 0 when the worker could not be started (no window for its
    // reports, no thread).
    std::uint64_t Start(const media::PictureKey& key, int lane = 0) override;
    // Reads path's header next in lane, the same way; its report has no pixels, and the size.
    std::uint64_t StartHeader(const std::string& path, int lane = 0) override;
    // Drops or cancels whatever is waiting or running in lane, or in every lane; nothing
    // more is reported for it.
    void Cancel(int lane) override;
    void Cancel() override;
    media::FileStamp Stamp(const std::string& path) override;
    // The display's ICC profile file (empty for sRGB), for the decodes started from now
    // on; read on each of the worker's threads when it changes, at most kMaxProfileBytes.
    void SetDisplayProfile(const std::string& path);

    // Decodes started since creation, and those of them cancelled while they ran; header
    // reads started.
    std::uint64_t JobsStarted() const;
    std::uint64_t JobsCancelled() const;
    std::uint64_t HeadersRead() const;

private:
    std::uint64_t StartJob(const media::PictureKey& key, int lane);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace win32
