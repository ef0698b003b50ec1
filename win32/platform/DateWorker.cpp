// DateWorker: one std::thread at the lowest priority with a queue of jobs (urgent ones in
// front), and posted calls through which the window thread takes the reports. The thread
// owns the job under way and the reports until the window thread takes them.
#include "win32/platform/DateWorker.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "media/PhotoDate.h"
#include "toolkit/FileSystem.h"
#include "win32/platform/PostedCalls.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSource.h"
#include "win32/platform/WinSettingsStorage.h"

namespace win32 {

using display::DateFound;

namespace {

// What the file at path is now, and its date when the index does not know it as it is.
DateFound Look(const std::string& path, const display::DateAsk& ask, const DateWorker::Opener& open,
               std::uint64_t& files, std::uint64_t& bytes) {
    DateFound found;
    found.Name = ask.Name;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        found.What = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? DateFound::Outcome::Gone
                                                                                     : DateFound::Outcome::NotRead;
        return found;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        found.What = DateFound::Outcome::Gone;  // a folder of that name: no picture
        return found;
    }
    found.Size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    found.WriteTime = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    if (ask.Known && ask.Size == found.Size && ask.WriteTime == found.WriteTime) {
        found.What = DateFound::Outcome::Unchanged;
        return found;
    }
    if (toolkit::OnlyInCloud(data.dwFileAttributes)) {  // opening or reading it would fetch it
        found.What = DateFound::Outcome::NotRead;
        return found;
    }
    std::unique_ptr<media::ByteSource> source = open ? open(path) : OpenFileSource(path);
    if (!source) {
        found.What = DateFound::Outcome::NotRead;
        return found;
    }
    const media::DateRead read = media::ReadPhotoDate(*source, found.WriteTime);
    ++files;
    bytes += read.bytesRead;
    found.Date = read.date;
    return found;
}

}  // namespace

struct DateWorker::State {
    Opener open;
    std::unique_ptr<PostedCalls> calls;  // to the window thread: reports are ready
    std::function<void(std::vector<display::DateReport>)>* reported = nullptr;
    std::function<void(settings::DateIndex)>* indexed = nullptr;
    std::size_t pending = 0;  // window thread only: jobs given and not yet reported

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::deque<display::DateJob> jobs;
    std::optional<std::string> indexPath;       // the index to read before any job
    std::optional<settings::DateIndex> index;   // read, for the window thread
    std::vector<display::DateReport> finished;
    bool unposted = false;  // finished reports whose call could not be posted
    std::uint64_t files = 0, bytes = 0;
    std::thread thread;  // last: starts once everything above exists

    void Run() {
        // Below every other thread of the program, in the processor and on the disk alike
        // (the background mode lowers the thread's I/O too; Wine refuses it).
        SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            auto ready = [this] { return stopping || indexPath || !jobs.empty(); };
            // A report the queue refused is posted again a little later.
            if (unposted)
                wake.wait_for(lock, std::chrono::milliseconds(20), ready);
            else
                wake.wait(lock, ready);
            if (stopping) return;
            if (unposted) unposted = !calls->Post(0);
            if (indexPath) {
                const std::string path = std::move(*indexPath);
                indexPath.reset();
                lock.unlock();
                win32::WinSettingsStorage storage;  // of this thread's own
                settings::DateIndex read = settings::LoadDateIndex(storage, path);
                lock.lock();
                if (stopping) return;
                index = std::move(read);
                unposted = !calls->Post(0);
                continue;
            }
            if (jobs.empty()) continue;
            display::DateJob job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            display::DateReport report;
            report.Folder = job.Folder;
            report.Files.reserve(job.Files.size());
            std::uint64_t read = 0, fetched = 0;
            for (const display::DateAsk& ask : job.Files) {
                if (stopping) break;
                report.Files.push_back(Look(job.Folder + ask.Name, ask, open, read, fetched));
            }
            lock.lock();
            if (stopping) return;
            files += read;
            bytes += fetched;
            finished.push_back(std::move(report));
            unposted = !calls->Post(0);
        }
    }

    // On the window thread: hands over what the thread finished.
    void Deliver() {
        std::optional<settings::DateIndex> read;
        std::vector<display::DateReport> ready;
        {
            std::lock_guard<std::mutex> lock(mutex);
            read.swap(index);
            ready.swap(finished);
        }
        if (read && indexed && *indexed) (*indexed)(std::move(*read));
        if (ready.empty()) return;
        pending -= std::min(pending, ready.size());
        if (reported && *reported) (*reported)(std::move(ready));
    }
};

DateWorker::DateWorker(Opener open) : state_(std::make_unique<State>()) {
    state_->open = std::move(open);
    state_->reported = &Reported;
    state_->indexed = &Indexed;
    state_->calls =
        std::make_unique<PostedCalls>([state = state_.get()](unsigned, std::uintptr_t) { state->Deliver(); });
    if (!state_->calls->Ok()) return;
    try {
        state_->thread = std::thread([state = state_.get()] { state->Run(); });
    } catch (const std::system_error&) {
    }
}

DateWorker::~DateWorker() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        state_->jobs.clear();
    }
    state_->wake.notify_all();
    if (state_->thread.joinable()) state_->thread.join();
    // Calls still queued are dropped with state_->calls.
}

bool DateWorker::Ok() const { return state_->thread.joinable(); }

void DateWorker::LoadIndex(const std::string& path) {
    if (!Ok()) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->indexPath = path;
    }
    state_->wake.notify_all();
}

void DateWorker::Read(display::DateJob job, bool urgent) {
    if (!Ok()) return;
    ++state_->pending;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (urgent)
            state_->jobs.push_front(std::move(job));
        else
            state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_all();
}

std::size_t DateWorker::Pending() const { return state_->pending; }

std::uint64_t DateWorker::FilesRead() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->files;
}

std::uint64_t DateWorker::BytesRead() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->bytes;
}

}  // namespace win32
