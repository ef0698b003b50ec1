// WaveOutput: the output thread owns the wave device and the song that plays. Commands
// come in under a mutex with an event to wake the thread; the device signals another
// event (CALLBACK_EVENT) whenever it hands a buffer back.
#include "win32/platform/WaveOutput.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/Mp3Decoder.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

using media::PcmFormat;

namespace {

constexpr int kBuffers = 4;
constexpr long kBufferMs = 100;
// Queued buffers that none comes back for this long: the device has stopped playing.
constexpr ULONGLONG kStallMs = 5000;
// An idle device is kept this long for a next song of the same format.
constexpr ULONGLONG kIdleCloseMs = 2000;
// How long Play waits for the thread to open the device, and the destructor for it to end.
constexpr auto kAnswerWait = std::chrono::seconds(5);

std::string WaveError(const char* call, MMRESULT result) {
    wchar_t text[MAXERRORLENGTH] = {};
    std::string reason = std::string(call) + " failed with error " + std::to_string(result);
    if (waveOutGetErrorTextW(result, text, MAXERRORLENGTH) == MMSYSERR_NOERROR && text[0])
        reason += ", " + Narrow(text);
    return reason;
}

// The wave device with its buffers. Output thread only.
class Device {
public:
    Device() : done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Device() { Close(); }

    HANDLE DoneEvent() const { return done_.Get(); }
    bool IsOpen() const { return static_cast<bool>(wave_); }
    const PcmFormat& Format() const { return format_; }

    bool Open(const PcmFormat& format, std::string& error) {
        Close();
        if (!done_) {
            error = "no event for the wave output (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        WAVEFORMATEX wf{};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = static_cast<WORD>(format.channels);
        wf.nSamplesPerSec = static_cast<DWORD>(format.rate);
        wf.wBitsPerSample = 16;
        wf.nBlockAlign = static_cast<WORD>(wf.nChannels * 2);
        wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
        HWAVEOUT wave = nullptr;
        const MMRESULT result = waveOutOpen(&wave, WAVE_MAPPER, &wf, reinterpret_cast<DWORD_PTR>(done_.Get()), 0,
                                            CALLBACK_EVENT);
        if (result != MMSYSERR_NOERROR) {
            error = waveOutGetNumDevs() == 0 ? "no audio device" : WaveError("waveOutOpen", result);
            return false;
        }
        wave_.Reset(wave);
        format_ = format;
        const std::size_t bytes = static_cast<std::size_t>(format.rate * kBufferMs / 1000) * wf.nBlockAlign;
        for (Buffer& b : buffers_) {
            b.data.assign(bytes, 0);
            b.header = WAVEHDR{};
            b.header.lpData = reinterpret_cast<LPSTR>(b.data.data());
            b.header.dwBufferLength = static_cast<DWORD>(bytes);
            if (waveOutPrepareHeader(wave, &b.header, sizeof b.header) != MMSYSERR_NOERROR) {
                error = "waveOutPrepareHeader failed";
                Close();
                return false;
            }
        }
        return true;
    }

    // Takes back every queued buffer unplayed.
    void Reset() {
        if (!wave_) return;
        waveOutReset(wave_.Get());
        for (Buffer& b : buffers_) b.queued = false;
    }

    void Close() {
        if (!wave_) return;
        Reset();
        for (Buffer& b : buffers_) {
            if (b.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(wave_.Get(), &b.header, sizeof b.header);
        }
        wave_.Reset();
    }

    // Marks the buffers the device has handed back as free; true when any came back.
    bool Reclaim() {
        bool any = false;
        for (Buffer& b : buffers_) {
            if (b.queued && (b.header.dwFlags & WHDR_DONE)) {
                b.queued = false;
                any = true;
            }
        }
        return any;
    }

    int Queued() const {
        int n = 0;
        for (const Buffer& b : buffers_) n += b.queued ? 1 : 0;
        return n;
    }

    // A free buffer, or null.
    std::vector<std::uint8_t>* Free() {
        for (Buffer& b : buffers_)
            if (!b.queued) return &b.data;
        return nullptr;
    }

    // Queues the first bytes of the free buffer data; false when the device refuses.
    bool Write(std::vector<std::uint8_t>* data, std::size_t bytes) {
        for (Buffer& b : buffers_) {
            if (&b.data != data) continue;
            b.header.dwBufferLength = static_cast<DWORD>(bytes);
            b.header.dwFlags &= ~WHDR_DONE;
            if (waveOutWrite(wave_.Get(), &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
            b.queued = true;
            return true;
        }
        return false;
    }

private:
    struct WaveOutTraits {
        static HWAVEOUT Invalid() { return nullptr; }
        static void Release(HWAVEOUT h) { waveOutClose(h); }
    };
    struct Buffer {
        WAVEHDR header{};
        std::vector<std::uint8_t> data;
        bool queued = false;
    };

    ScopedHandle done_;
    Scoped<HWAVEOUT, WaveOutTraits> wave_;
    PcmFormat format_;
    std::array<Buffer, kBuffers> buffers_;
};

}  // namespace

struct WaveOutput::Shared {
    Report report;
    ScopedHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a command waits

    std::mutex mutex;
    std::condition_variable changed;
    // Commands, under the mutex.
    std::unique_ptr<Mp3Decoder> next;
    unsigned nextSong = 0;
    bool stop = false;
    bool quit = false;
    // The answer to the last Play, under the mutex.
    unsigned asked = 0, answered = 0;
    bool answerOk = false;
    std::string answerError;
    bool finished = false;  // the thread has ended

    void Run();
};

namespace {

// The song that plays, on the output thread.
struct Song {
    std::unique_ptr<Mp3Decoder> decoder;
    unsigned number = 0;
    bool decoded = false;        // the decoder has given its last samples
    bool formatPending = false;  // a change of format waits for the queued buffers
    ULONGLONG lastProgress = 0;  // when a buffer last came back or was queued
};

}  // namespace

void WaveOutput::Shared::Run() {
    Device device;
    Song song;
    ULONGLONG idleSince = GetTickCount64();

    auto lose = [&](Song& s) {
        device.Close();
        const unsigned number = s.number;
        s = Song{};
        report(number, Outcome::DeviceLost);
    };
    // Queues decoded samples into every free buffer; false when the device refused one.
    auto fill = [&](Song& s) {
        while (!s.decoded && !s.formatPending) {
            std::vector<std::uint8_t>* buffer = device.Free();
            if (!buffer) break;
            std::size_t bytes = 0;
            const Mp3Decoder::Result result = s.decoder->Read(buffer->data(), buffer->size(), bytes);
            if (result == Mp3Decoder::Result::NewFormat) s.formatPending = true;
            if (result == Mp3Decoder::Result::End) s.decoded = true;
            if (bytes > 0) {
                if (!device.Write(buffer, bytes)) return false;
                s.lastProgress = GetTickCount64();
            }
        }
        return true;
    };

    for (;;) {
        DWORD timeout = INFINITE;
        if (song.decoder) {
            timeout = 500;  // to notice a stalled device
        } else if (device.IsOpen()) {
            const ULONGLONG idle = GetTickCount64() - idleSince;
            timeout = idle >= kIdleCloseMs ? 0 : static_cast<DWORD>(kIdleCloseMs - idle);
        }
        const HANDLE events[2] = {wake.Get(), device.DoneEvent()};
        WaitForMultipleObjects(events[1] ? 2 : 1, events, FALSE, timeout);

        std::unique_ptr<Mp3Decoder> starting;
        unsigned startingSong = 0, request = 0;
        bool stopping = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (quit) break;
            starting = std::move(next);
            startingSong = nextSong;
            request = asked;
            stopping = stop || starting;
            stop = false;
        }
        if (stopping && song.decoder) {
            device.Reset();
            song = Song{};
            idleSince = GetTickCount64();
        }
        if (starting) {
            std::string error;
            bool ok = true;
            if (!device.IsOpen() || device.Format() != starting->Format()) ok = device.Open(starting->Format(), error);
            if (ok) {
                song.decoder = std::move(starting);
                song.number = startingSong;
                song.lastProgress = GetTickCount64();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                answered = request;
                answerOk = ok;
                answerError = error;
            }
            changed.notify_all();
        }

        if (!song.decoder) {
            if (device.IsOpen() && GetTickCount64() - idleSince >= kIdleCloseMs) device.Close();
            continue;
        }
        if (device.Reclaim()) song.lastProgress = GetTickCount64();
        if (!fill(song)) {
            lose(song);
            continue;
        }
        if (song.formatPending && device.Queued() == 0) {
            // The samples of the old format have been played: reopen for the new one.
            std::string error;
            if (!device.Open(song.decoder->Format(), error)) {
                lose(song);
                continue;
            }
            song.formatPending = false;
            if (!fill(song)) {
                lose(song);
                continue;
            }
        }
        if (song.decoded && device.Queued() == 0) {
            const unsigned number = song.number;
            song = Song{};
            idleSince = GetTickCount64();
            report(number, Outcome::Ended);
        } else if (device.Queued() > 0 && GetTickCount64() - song.lastProgress > kStallMs) {
            lose(song);
        }
    }
    device.Close();
}

WaveOutput::WaveOutput(Report report) : shared_(std::make_shared<Shared>()) {
    shared_->report = std::move(report);
    thread_ = std::thread([shared = shared_] {
        shared->Run();
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->finished = true;
        }
        shared->changed.notify_all();
    });
}

WaveOutput::~WaveOutput() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->quit = true;
    SetEvent(shared_->wake.Get());
    // A device that hangs in its driver must not keep the program from ending: the
    // thread then goes on alone with its share of the state.
    const bool ended = shared_->changed.wait_for(lock, kAnswerWait, [this] { return shared_->finished; });
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

bool WaveOutput::Play(std::unique_ptr<Mp3Decoder> decoder, unsigned song, std::string& error) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (!shared_->wake) {
        error = "no event for the output thread";
        return false;
    }
    shared_->next = std::move(decoder);
    shared_->nextSong = song;
    const unsigned request = ++shared_->asked;
    SetEvent(shared_->wake.Get());
    if (!shared_->changed.wait_for(lock, kAnswerWait, [&] { return shared_->answered == request; })) {
        shared_->next.reset();
        error = "the wave output does not answer";
        return false;
    }
    error = shared_->answerError;
    return shared_->answerOk;
}

void WaveOutput::Stop() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->next.reset();
    shared_->stop = true;
    SetEvent(shared_->wake.Get());
}

}  // namespace win32
