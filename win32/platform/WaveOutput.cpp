// WaveOutput: the output thread owns the wave device, the songs it opens and the one that
// plays. Requests come in a queue under a mutex with an event to wake the thread; the
// device signals another event (CALLBACK_EVENT) whenever it hands a buffer back.
#include "win32/platform/WaveOutput.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSource.h"

namespace win32 {

using media::Mp3Decoder;
using media::PcmFormat;

namespace {

constexpr int kBuffers = 4;
constexpr long kBufferMs = 100;
// Queued buffers that none comes back for this long: the device has stopped playing.
constexpr ULONGLONG kStallMs = 5000;
// How long the destructor waits for the thread to close the device and end.
constexpr auto kEndWait = std::chrono::seconds(2);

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

    // Takes back every queued buffer unplayed; a held device plays again from then on.
    void Reset() {
        if (!wave_) return;
        Hold(false);
        waveOutReset(wave_.Get());
        for (Buffer& b : buffers_) b.queued = false;
    }

    // Holds the playback where it is, or lets it go on.
    void Hold(bool on) {
        if (!wave_ || on == held_) return;
        if (on ? waveOutPause(wave_.Get()) : waveOutRestart(wave_.Get())) return;
        held_ = on;
    }
    bool Held() const { return held_; }

    void Close() {
        if (!wave_) return;
        Reset();
        for (Buffer& b : buffers_) {
            if (b.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(wave_.Get(), &b.header, sizeof b.header);
        }
        wave_.Reset();
        held_ = false;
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
    bool held_ = false;
    Scoped<HWAVEOUT, WaveOutTraits> wave_;
    PcmFormat format_;
    std::array<Buffer, kBuffers> buffers_;
};

// A song's bytes that stop coming once the song is no longer wanted, so that an open that
// takes long (a search for audio through a large file) is given up at once.
class WantedSource final : public media::ByteSource {
public:
    WantedSource(std::unique_ptr<media::ByteSource> inner, std::function<bool()> wanted)
        : inner_(std::move(inner)), wanted_(std::move(wanted)) {}
    std::uint64_t Size() const override { return inner_->Size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        done = 0;
        return wanted_() && inner_->ReadAt(offset, buffer, size, done);
    }

private:
    std::unique_ptr<media::ByteSource> inner_;
    std::function<bool()> wanted_;
};

// The song's file through the decoder, in the output's format; null with the reason when
// either refuses it.
std::unique_ptr<Mp3Decoder> OpenSong(const std::string& path, std::function<bool()> wanted, std::string& error) {
    std::unique_ptr<media::ByteSource> file = OpenFileSource(path, &error);
    if (!file) return nullptr;
    return Mp3Decoder::Open(std::make_unique<WantedSource>(std::move(file), std::move(wanted)), error,
                            WaveOutput::Format);
}

// The song that plays, on the output thread.
struct Song {
    std::unique_ptr<Mp3Decoder> decoder;
    unsigned number = 0;
    bool decoded = false;        // the decoder has given its last samples
    bool formatPending = false;  // a change of format waits for the queued buffers
    ULONGLONG lastProgress = 0;  // when a buffer last came back or was queued
};

// The song last opened, on the output thread.
struct Opened {
    unsigned number = 0;
    std::string path;
    std::unique_ptr<Mp3Decoder> decoder;  // until it is played
    bool failed = false;
};

}  // namespace

struct WaveOutput::Shared {
    Report report;
    ScopedHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a request waits

    struct Request {
        enum Kind { Open, Play, Stop, Pause, Resume } kind;
        unsigned song;
        std::string path;
    };
    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex.
    std::deque<Request> requests;
    bool quit = false;
    bool opening = false;   // the thread is in a file system call that may take long
    bool finished = false;  // the thread has ended
    // Read by the file reads of an open, without the mutex.
    std::atomic<unsigned> latest{0};  // the song last asked to be opened
    std::atomic<bool> quitting{false};

    void Send(unsigned song, Outcome outcome, const std::string& error = {}) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!quit) report(song, outcome, error);
    }
    // Whether song is still the one wanted.
    bool Wanted(unsigned song) const { return !quitting && latest == song; }
    std::unique_ptr<Mp3Decoder> Open(unsigned song, const std::string& path, std::string& error) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            opening = true;
        }
        std::unique_ptr<Mp3Decoder> decoder = OpenSong(path, [this, song] { return Wanted(song); }, error);
        {
            std::lock_guard<std::mutex> lock(mutex);
            opening = false;
        }
        changed.notify_all();
        return decoder;
    }
    void Run();
};

void WaveOutput::Shared::Run() {
    Device device;
    Opened opened;
    Song song;
    bool lost = false;

    auto stop = [&] {
        device.Reset();
        song = Song{};
    };
    auto lose = [&] {
        device.Close();
        lost = true;
        const unsigned number = song.number;
        song = Song{};
        Send(number, Outcome::DeviceLost);
    };
    // Queues decoded samples into every free buffer; false when the device refused one.
    auto fill = [&] {
        while (!song.decoded && !song.formatPending) {
            std::vector<std::uint8_t>* buffer = device.Free();
            if (!buffer) break;
            std::size_t bytes = 0;
            const Mp3Decoder::Result result = song.decoder->Read(buffer->data(), buffer->size(), bytes);
            if (result == Mp3Decoder::Result::NewFormat) song.formatPending = true;
            if (result == Mp3Decoder::Result::End) song.decoded = true;
            if (bytes > 0) {
                if (!device.Write(buffer, bytes)) return false;
                song.lastProgress = GetTickCount64();
            }
        }
        return true;
    };
    auto play = [&](unsigned number) {
        if (number != opened.number) return;
        stop();
        std::string error;
        if (opened.failed) {
            Send(number, Outcome::StartFailed, "the file could not be opened");
            return;
        }
        // A song that has been played is opened again, to play from its start.
        std::unique_ptr<Mp3Decoder> decoder = std::move(opened.decoder);
        if (!decoder) decoder = Open(number, opened.path, error);
        if (!decoder) {
            if (Wanted(number)) Send(number, Outcome::StartFailed, error);
            return;
        }
        if (lost) {
            Send(number, Outcome::StartFailed, "the audio device was lost");
            return;
        }
        if ((!device.IsOpen() || device.Format() != decoder->Format()) && !device.Open(decoder->Format(), error)) {
            Send(number, Outcome::StartFailed, error);
            return;
        }
        song.decoder = std::move(decoder);
        song.number = number;
        song.lastProgress = GetTickCount64();
        Send(number, Outcome::Started);
    };

    for (;;) {
        const HANDLE events[2] = {wake.Get(), device.DoneEvent()};
        WaitForMultipleObjects(events[1] ? 2 : 1, events, FALSE, song.decoder ? 500 : INFINITE);

        // The requests, one at a time, each carried out without the lock.
        bool quitNow = false;
        for (;;) {
            Request request{Request::Stop, 0, {}};
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (quit) {
                    quitNow = true;
                    break;
                }
                if (requests.empty()) break;
                request = std::move(requests.front());
                requests.pop_front();
            }
            // Requests for a song given up for a later one are dropped.
            const bool anySong = request.kind == Request::Stop || request.kind == Request::Pause ||
                                 request.kind == Request::Resume;
            if (!anySong && !Wanted(request.song)) continue;
            if (request.kind == Request::Stop) {
                stop();
            } else if (request.kind == Request::Pause || request.kind == Request::Resume) {
                if (song.decoder) device.Hold(request.kind == Request::Pause);
                song.lastProgress = GetTickCount64();  // a held song is no stalled device
            } else if (request.kind == Request::Play) {
                play(request.song);
            } else {
                stop();
                opened = Opened{request.song, request.path, nullptr, false};
                std::string error;
                opened.decoder = Open(request.song, request.path, error);
                opened.failed = !opened.decoder;
                if (Wanted(request.song))
                    Send(request.song, opened.failed ? Outcome::OpenFailed : Outcome::Opened, error);
            }
        }
        if (quitNow) break;

        if (!song.decoder) continue;
        if (device.Reclaim()) song.lastProgress = GetTickCount64();
        if (!fill()) {
            lose();
            continue;
        }
        if (song.formatPending && device.Queued() == 0) {
            // The samples of the old format have been played: reopen for the new one.
            std::string error;
            if (!device.Open(song.decoder->Format(), error)) {
                lose();
                continue;
            }
            song.formatPending = false;
            if (!fill()) {
                lose();
                continue;
            }
        }
        if (song.decoded && device.Queued() == 0) {
            const unsigned number = song.number;
            song = Song{};
            Send(number, Outcome::Ended);
        } else if (device.Queued() > 0 && !device.Held() && GetTickCount64() - song.lastProgress > kStallMs) {
            lose();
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
    shared_->quitting = true;
    SetEvent(shared_->wake.Get());
    // An open waiting on the file system (a share that does not answer) must not hold
    // the window thread, nor a device that hangs in its driver: the thread then goes on
    // alone with its share of the state, and reports nothing more.
    const bool ended =
        !shared_->opening && shared_->changed.wait_for(lock, kEndWait, [this] { return shared_->finished; });
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void WaveOutput::Open(unsigned song, const std::string& path) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->latest = song;
    shared_->requests.push_back({Shared::Request::Open, song, path});
    SetEvent(shared_->wake.Get());
}

void WaveOutput::Play(unsigned song) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->requests.push_back({Shared::Request::Play, song, {}});
    SetEvent(shared_->wake.Get());
}

void WaveOutput::Stop() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->requests.push_back({Shared::Request::Stop, 0, {}});
    SetEvent(shared_->wake.Get());
}

void WaveOutput::Hold(bool on) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->requests.push_back({on ? Shared::Request::Pause : Shared::Request::Resume, 0, {}});
    SetEvent(shared_->wake.Get());
}

}  // namespace win32
