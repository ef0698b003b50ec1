// WinFolderLister: a thread per listing, which owns what it has found until the window
// thread takes it, and posted calls that tell the window thread a part is ready. Parts go
// as the window thread is free for them, at most one on its way, so that each is quickly
// sorted in; what has come is shown after a twentieth of a second, then again no sooner
// than three times as long as the last showing took (which refills a whole list), so
// that showing a long list holds the window thread at most a quarter of the time. The
// last part goes as soon as the folder is read.
#include "win32/platform/WinFolderLister.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "win32/platform/PostedCalls.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSystem.h"

namespace win32 {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLeastBetweenParts = std::chrono::milliseconds(10);
constexpr auto kLeastBetweenShows = std::chrono::milliseconds(100);
// A folder read within this long is shown once, whole: under Wine the first showing of a
// list costs a few milliseconds of its own (its scroll bar comes).
constexpr auto kFirstShowAfter = std::chrono::milliseconds(50);
// How long the lister, when it goes, waits for listing threads still reading a folder.
constexpr DWORD kThreadsEndWithinMs = 1000;

void Append(toolkit::FolderListing& to, toolkit::FolderListing& block) {
    if (to.Files.empty() && to.Folders.empty()) {
        std::swap(to, block);
        return;
    }
    to.Files.insert(to.Files.end(), std::make_move_iterator(block.Files.begin()),
                    std::make_move_iterator(block.Files.end()));
    to.Folders.insert(to.Folders.end(), std::make_move_iterator(block.Folders.begin()),
                      std::make_move_iterator(block.Folders.end()));
}

// One listing, shared by its thread and the window thread.
struct Work {
    std::string dir;
    std::mutex mutex;
    toolkit::FolderListing found;  // what the window thread has not yet taken
    bool ended = false;            // the folder is read: found is the rest
    bool posted = false;           // a call is on its way, or the window thread is taking a part
    Clock::time_point nextPost{};  // the soonest the next part may be posted
    Clock::time_point nextShow{};  // the soonest a part may be shown (window thread only)
    std::atomic<bool> abandoned{false};
    ScopedHandle gate;           // the lister's gate, this thread's own handle of it
    ScopedHandle abandonedEvent;  // set when abandoned, for a thread waiting at the gate
};

// The way to the window thread, which every listing thread shares with the lister; it
// closes when the lister goes. It also counts the threads still running.
struct Outlet {
    std::mutex mutex;
    std::condition_variable threadEnded;
    PostedCalls* calls = nullptr;
    int threads = 0;

    void Post(std::uint64_t id) {
        std::lock_guard<std::mutex> lock(mutex);
        if (calls) calls->Post(0, id);
    }
};

// Everything of dir at once, on the calling thread: when no thread or posted call can be had.
toolkit::FolderListing ReadWhole(const std::string& dir) {
    toolkit::FolderListing all;
    ReadFolderInBlocks(dir, [&](toolkit::FolderListing& block) {
        Append(all, block);
        return true;
    });
    return all;
}

void RunListing(const std::shared_ptr<Outlet>& outlet, const std::shared_ptr<Work>& work, std::uint64_t id) {
    if (work->gate) {
        HANDLE waits[2] = {work->gate.Get(), work->abandonedEvent.Get()};
        WaitForMultipleObjects(work->abandonedEvent ? 2 : 1, waits, FALSE, INFINITE);
    }
    if (!work->abandoned) {
        ReadFolderInBlocks(work->dir, [&](toolkit::FolderListing& block) {
            bool post = false;
            {
                std::lock_guard<std::mutex> lock(work->mutex);
                Append(work->found, block);
                if (!work->posted && Clock::now() >= work->nextPost) post = work->posted = true;
            }
            if (post) outlet->Post(id);
            return !work->abandoned;
        });
    }
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(work->mutex);
        work->ended = true;
        if (!work->posted) post = work->posted = true;
    }
    if (post && !work->abandoned) outlet->Post(id);
}

}  // namespace

struct WinFolderLister::State {
    struct Running {
        std::shared_ptr<Work> work;
        Receive receive;
    };

    std::shared_ptr<Outlet> outlet = std::make_shared<Outlet>();
    std::unique_ptr<PostedCalls> calls;
    ScopedHandle gate;
    std::map<std::uint64_t, Running> running;  // window thread only
    std::uint64_t lastId = 0;

    // On the window thread: hands over what listing id found since its last part.
    void Take(std::uint64_t id) {
        auto it = running.find(id);
        if (it == running.end()) return;  // abandoned meanwhile
        const std::shared_ptr<Work> work = it->second.work;
        const Receive receive = it->second.receive;  // the receiver may abandon the listing
        toolkit::FolderListing found;
        bool last;
        {
            std::lock_guard<std::mutex> lock(work->mutex);
            std::swap(found, work->found);
            last = work->ended;
        }
        if (last) running.erase(it);
        const auto start = Clock::now();
        const Part part = last ? Part::Last : start >= work->nextShow ? Part::Show : Part::Hold;
        receive(std::move(found), part);
        if (last) return;
        const auto now = Clock::now();
        if (part == Part::Show) work->nextShow = now + std::max<Clock::duration>(kLeastBetweenShows, 3 * (now - start));
        bool postNow = false;
        {
            std::lock_guard<std::mutex> lock(work->mutex);
            // Ended while this part was taken in: its thread left the last part to us.
            postNow = work->ended;
            work->posted = postNow;
            work->nextPost = now + kLeastBetweenParts;
        }
        if (postNow && !work->abandoned) outlet->Post(id);
    }

    void Abandon(std::uint64_t id) {
        auto it = running.find(id);
        if (it == running.end()) return;
        it->second.work->abandoned = true;
        if (it->second.work->abandonedEvent) SetEvent(it->second.work->abandonedEvent.Get());
        running.erase(it);
    }
};

namespace {

class ListingJob : public toolkit::FolderLister::Job {
public:
    ListingJob(std::function<void()> abandon) : abandon_(std::move(abandon)) {}
    ~ListingJob() override {
        if (abandon_) abandon_();
    }

private:
    std::function<void()> abandon_;
};

}  // namespace

WinFolderLister::WinFolderLister(const std::string& gateEvent) : state_(std::make_shared<State>()) {
    state_->calls = std::make_unique<PostedCalls>(
        [state = state_.get()](unsigned, std::uintptr_t id) { state->Take(static_cast<std::uint64_t>(id)); });
    if (state_->calls->Ok()) state_->outlet->calls = state_->calls.get();
    if (!gateEvent.empty()) state_->gate.Reset(OpenEventW(SYNCHRONIZE, FALSE, Widen(gateEvent).c_str()));
}

WinFolderLister::~WinFolderLister() {
    for (auto& [id, running] : state_->running) {
        running.work->abandoned = true;
        if (running.work->abandonedEvent) SetEvent(running.work->abandonedEvent.Get());
    }
    state_->running.clear();
    std::unique_lock<std::mutex> lock(state_->outlet->mutex);
    state_->outlet->calls = nullptr;  // nothing is posted from here on
    // An abandoned listing stops at its next block; one stuck in a slow folder is left to
    // end by itself, holding only what is its own.
    state_->outlet->threadEnded.wait_for(lock, std::chrono::milliseconds(kThreadsEndWithinMs),
                                         [&] { return state_->outlet->threads == 0; });
}

std::unique_ptr<toolkit::FolderLister::Job> WinFolderLister::List(const std::string& dir, Receive receive) {
    auto work = std::make_shared<Work>();
    work->dir = dir;
    work->nextShow = Clock::now() + kFirstShowAfter;
    if (state_->gate) {
        HANDLE own = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), state_->gate.Get(), GetCurrentProcess(), &own, 0, FALSE,
                            DUPLICATE_SAME_ACCESS))
            work->gate.Reset(own);
        work->abandonedEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    }
    const std::uint64_t id = ++state_->lastId;
    bool started = false;
    if (state_->outlet->calls) {
        {
            std::lock_guard<std::mutex> lock(state_->outlet->mutex);
            ++state_->outlet->threads;
        }
        try {
            std::thread([outlet = state_->outlet, work, id] {
                RunListing(outlet, work, id);
                std::lock_guard<std::mutex> lock(outlet->mutex);
                --outlet->threads;
                outlet->threadEnded.notify_all();
            }).detach();
            started = true;
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(state_->outlet->mutex);
            --state_->outlet->threads;
        }
    }
    if (!started) {
        // No thread: the folder is read here, at once.
        receive(ReadWhole(dir), Part::Last);
        return std::make_unique<ListingJob>(nullptr);
    }
    state_->running.emplace(id, State::Running{work, std::move(receive)});
    // A job kept past the lister's end has nothing left to abandon.
    return std::make_unique<ListingJob>([state = std::weak_ptr<State>(state_), id] {
        if (const auto alive = state.lock()) alive->Abandon(id);
    });
}

std::string WinFolderLister::GateFromEnvironment() {
    const std::wstring name = Widen(ListingGateVariable);
    const DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (n == 0) return std::string();
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name.c_str(), value.data(), n);
    value.resize(got < n ? got : 0);
    return Narrow(value);
}

}  // namespace win32
