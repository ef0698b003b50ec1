// PictureWorker: a std::thread a lane (the second made at its first job, where the
// machine has two processors or more), one waiting job at most in each (a header read or
// a decode), and posted calls through which the threads have the window thread take a
// finished job. A thread owns its job and the DIB sections it fills (the picture, and its
// soft background when the job asks for one); the window thread takes them over from the
// finished slot. A cancel reaches the running job's reads too, so that a file that reads
// slowly, or a pipe that sends nothing, never holds the worker's end.
#include "win32/platform/PictureWorker.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "media/SoftBackground.h"
#include "win32/platform/PostedCalls.h"
#include "win32/platform/WinFileSource.h"

namespace win32 {

using media::DecodedPicture;
using media::PictureKey;

namespace {

// A top-down 32-bit DIB section of width x height; bits set to its pixels.
ScopedBitmap MakeDib(int width, int height, void*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the decoders write rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bits = nullptr;
    ScopedBitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bits) dib.Reset();
    return dib;
}

// The soft background the key asks for, made from the decoded picture; empty when it asks
// for none or there is no memory for it (the picture is then drawn on black).
ScopedBitmap SoftBackground(const PictureKey& key, const std::uint32_t* picture) {
    if (key.backWidth <= 0 || key.backHeight <= 0 || !media::DecodeSizeAllowed(key.backWidth, key.backHeight))
        return ScopedBitmap();
    void* bits = nullptr;
    ScopedBitmap dib = MakeDib(key.backWidth, key.backHeight, bits);
    if (dib)
        media::MakeSoftBackground({const_cast<std::uint32_t*>(picture), key.width, key.height},
                                  {static_cast<std::uint32_t*>(bits), key.backWidth, key.backHeight});
    return dib;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The size the picture's header gives, or why it cannot be loaded.
DecodedPicture ReadHeader(const std::string& path, const ReadCancel& cancel) {
    DecodedPicture result;
    result.key = {path, 0, 0};
    result.stamp = ReadFileStamp(path);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<media::ByteSource> source = OpenFileSource(path, nullptr, &cancel);
    result.failure = !source ? media::Failure::CannotRead
                             : ProgramDecoders().ReadSize(*source, result.pictureWidth, result.pictureHeight);
    result.decodeMs = MsSince(start);
    return result;
}

// The bytes of a display's profile file; empty (sRGB) when there is none, it cannot be
// read or it is larger than a profile is kept.
std::vector<std::uint8_t> ReadProfile(const std::string& path) {
    std::unique_ptr<media::ByteSource> source = path.empty() ? nullptr : OpenFileSource(path);
    if (!source || source->Size() == 0 || source->Size() > media::kMaxProfileBytes) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source->Size()));
    std::size_t done = 0;
    if (!source->ReadAt(0, bytes.data(), bytes.size(), done) || done != bytes.size()) return {};
    return bytes;
}

// A top-down 32-bit DIB section of the key's size, decoded into directly, its colours
// those of the display when colours is given. Empty, with the reason, when the picture
// cannot be decoded (or the decode was cancelled).
DecodedPicture Decode(const PictureKey& key, const ReadCancel& cancel, media::ColourManagement* colours) {
    DecodedPicture result;
    result.key = key;
    result.stamp = ReadFileStamp(key.path);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<media::ByteSource> source = OpenFileSource(key.path, nullptr, &cancel);
    if (!source) {
        result.failure = media::Failure::CannotRead;
    } else if (!media::DecodeSizeAllowed(key.width, key.height)) {
        result.failure = media::Failure::TooLarge;
    } else {
        void* bits = nullptr;
        ScopedBitmap dib = MakeDib(key.width, key.height, bits);
        media::DecodeControl control;
        control.cancel = cancel.flag;
        control.colourManagement = colours;
        if (!dib) {
            result.failure = media::Failure::TooLarge;  // no memory for its bitmap
        } else {
            result.failure = ProgramDecoders().Decode(
                *source, media::PixelTarget{static_cast<std::uint32_t*>(bits), key.width, key.height}, control);
            if (result.failure == media::Failure::None) {
                ScopedBitmap background = SoftBackground(key, static_cast<const std::uint32_t*>(bits));
                GdiFlush();  // the window thread draws it next
                result.pixels = std::make_unique<DibPicture>(std::move(dib), std::move(background));
                result.colours = media::ColourOutcomeText(control.colourOutcome);
            }
        }
    }
    result.decodeMs = MsSince(start);
    return result;
}

// A job: a decode at the key's size, or, for a key without one, a header read.
struct Job {
    std::uint64_t id = 0;
    PictureKey key;
    bool Header() const { return key.width == 0 && key.height == 0; }
};

}  // namespace

// How soon a report the window thread's queue refused is posted again.
constexpr auto kPostRetry = std::chrono::milliseconds(20);

namespace {

// One lane: its job waiting and its job running, and its thread.
struct Lane {
    std::optional<Job> waiting;  // the job to start next
    std::uint64_t running = 0;   // the job under way
    std::atomic<bool> cancelRunning{false};
    ScopedHandle cancelEvent{CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // set with cancelRunning
    std::uint64_t lastId = 0;  // the newest job handed in; older ones are not reported
    std::thread thread;

    // Under the lock: the running job stops at its next read, row or scan, or its wait
    // for bytes ends.
    void CancelRunning() {
        cancelRunning = true;
        if (cancelEvent) SetEvent(cancelEvent.Get());
    }
};

}  // namespace

struct PictureWorker::State {
    Done done;
    std::unique_ptr<PostedCalls> calls;  // to the window thread: a job is done
    std::function<bool()> refuse;
    int lanes = 1;  // as many as the machine has processors for, at most two

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    Lane lane[2];
    std::vector<std::pair<std::uint64_t, DecodedPicture>> finished;
    bool unposted = false;     // finished holds a job the window thread was not told of
    std::uint64_t nextId = 0;  // the last id handed out, in any lane
    std::uint64_t started = 0;
    std::uint64_t headersRead = 0;
    std::uint64_t cancelled = 0;
    std::string displayProfile;  // the display's profile file, as the window thread looked it up

    // Under the lock: tells the window thread that a job is done. A full message queue
    // refuses the post; the thread then posts again, so that the picture is not left
    // waiting for the next job.
    void PostReport() { unposted = (refuse && refuse()) || !calls->Post(0); }

    void Run(Lane& mine) {
        // The thread's own: the colour management and the display profile it was given.
        const std::unique_ptr<media::ColourManagement> colours = ProgramColourManagement();
        std::optional<std::string> profileInUse;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            const auto ready = [&] { return stopping || mine.waiting; };
            if (!unposted) {
                wake.wait(lock, ready);
            } else if (!wake.wait_for(lock, kPostRetry, ready)) {
                if (!finished.empty()) PostReport();
                else unposted = false;
                continue;
            }
            if (stopping) return;
            const Job job = std::move(*mine.waiting);
            mine.waiting.reset();
            mine.running = job.id;
            mine.cancelRunning = false;
            if (mine.cancelEvent) ResetEvent(mine.cancelEvent.Get());
            ++(job.Header() ? headersRead : started);
            const std::string profile = displayProfile;
            lock.unlock();
            if (colours && !job.Header() && profile != profileInUse) {
                colours->SetDisplay(ReadProfile(profile));
                profileInUse = profile;
            }
            const ReadCancel cancel{&mine.cancelRunning, mine.cancelEvent.Get()};
            DecodedPicture picture =
                job.Header() ? ReadHeader(job.key.path, cancel) : Decode(job.key, cancel, colours.get());
            lock.lock();
            mine.running = 0;
            if (stopping) return;
            if (mine.cancelRunning && !job.Header()) ++cancelled;
            if (job.id != mine.lastId || mine.cancelRunning) continue;  // replaced or cancelled meanwhile
            finished.emplace_back(job.id, std::move(picture));
            PostReport();
        }
    }

    // Under the lock: whether id is its lane's newest job.
    bool Current(std::uint64_t id) const { return id != 0 && (id == lane[0].lastId || id == lane[1].lastId); }

    // On the window thread: hands over what the threads finished.
    void Deliver() {
        std::vector<std::pair<std::uint64_t, DecodedPicture>> ready;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready.swap(finished);
        }
        for (auto& [id, picture] : ready) {
            bool current;
            {
                std::lock_guard<std::mutex> lock(mutex);
                current = Current(id);
            }
            if (current && done) done(id, std::move(picture));
        }
    }

    // Under the lock: drops what waits in l and cancels what runs there; nothing of it is
    // reported.
    void Clear(int l) {
        Lane& in = lane[l];
        in.lastId = 0;
        in.waiting.reset();
        if (in.running) in.CancelRunning();
        finished.erase(std::remove_if(finished.begin(), finished.end(),
                                      [&](const auto& f) { return !Current(f.first); }),
                       finished.end());
    }
};

PictureWorker::PictureWorker(Done done, std::function<bool()> refuse) : state_(std::make_unique<State>()) {
    state_->done = std::move(done);
    state_->refuse = std::move(refuse);
    state_->lanes = std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    state_->calls =
        std::make_unique<PostedCalls>([state = state_.get()](unsigned, std::uintptr_t) { state->Deliver(); });
    // Without a window for its reports no picture would ever arrive: no thread then, and
    // Start says so.
    if (!state_->calls->Ok()) return;
    try {
        state_->lane[0].thread = std::thread([state = state_.get()] { state->Run(state->lane[0]); });
    } catch (const std::system_error&) {
    }
}

PictureWorker::~PictureWorker() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        for (Lane& l : state_->lane) {
            l.CancelRunning();
            l.waiting.reset();
        }
    }
    state_->wake.notify_all();
    for (Lane& l : state_->lane)
        if (l.thread.joinable()) l.thread.join();
    // Calls still queued are dropped with state_->calls.
}

int PictureWorker::Lanes() const { return state_->lanes; }

std::uint64_t PictureWorker::Start(const PictureKey& key, int lane) {
    if (key.width == 0 && key.height == 0) return 0;
    return StartJob(key, lane);
}

std::uint64_t PictureWorker::StartHeader(const std::string& path, int lane) { return StartJob({path, 0, 0}, lane); }

std::uint64_t PictureWorker::StartJob(const PictureKey& key, int lane) {
    if (lane < 0 || lane >= state_->lanes || !state_->lane[0].thread.joinable()) return 0;
    Lane& in = state_->lane[lane];
    if (!in.thread.joinable()) {
        // The second lane's thread, at its first job; without it the worker has one lane.
        try {
            in.thread = std::thread([state = state_.get(), &in] { state->Run(in); });
        } catch (const std::system_error&) {
            state_->lanes = 1;
            return 0;
        }
    }
    std::uint64_t id;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->Clear(lane);
        id = ++state_->nextId;
        in.lastId = id;
        in.waiting = Job{id, key};
    }
    state_->wake.notify_all();
    return id;
}

void PictureWorker::Cancel(int lane) {
    if (lane < 0 || lane > 1) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->Clear(lane);
}

void PictureWorker::Cancel() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (int l = 0; l < 2; ++l) state_->Clear(l);
}

media::FileStamp PictureWorker::Stamp(const std::string& path) { return ReadFileStamp(path); }

void PictureWorker::SetDisplayProfile(const std::string& path) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->displayProfile = path;
}

std::uint64_t PictureWorker::JobsStarted() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->started;
}

std::uint64_t PictureWorker::HeadersRead() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->headersRead;
}

std::uint64_t PictureWorker::JobsCancelled() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->cancelled;
}

}  // namespace win32

