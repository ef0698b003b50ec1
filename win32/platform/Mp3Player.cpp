// Mp3Player: the window-thread side of the song player. It opens songs (Mp3Decoder),
// hands them to the output thread (WaveOutput) to play, and turns that thread's posted
// reports and its own calls' changes into play-state-change events.
#include "win32/platform/Mp3Player.h"

#include <windows.h>

#include "media/Mp3Decoder.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/WaveOutput.h"
#include "win32/platform/WinFileSource.h"

namespace win32 {

namespace {

// The song's file through the decoder; null with the reason when either refuses it.
std::unique_ptr<Mp3Decoder> OpenSong(const std::string& path, std::string& error) {
    std::unique_ptr<media::ByteSource> source = OpenFileSource(path, &error);
    return source ? Mp3Decoder::Open(std::move(source), error) : nullptr;
}

constexpr wchar_t kClassName[] = L"LumoraMp3Player";
// Posted to the player's own window: raise the change the last call made.
constexpr UINT kRaiseMessage = WM_APP + 0x51;
// Posted by the output thread: song wParam has ended (lParam 0) or lost its device (1).
constexpr UINT kReportMessage = WM_APP + 0x52;

}  // namespace

struct Mp3Player::Window {
    ScopedWindow hwnd;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* player = reinterpret_cast<Mp3Player*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (player && msg == kReportMessage) {
            player->OnReport(static_cast<unsigned>(wParam), lParam != 0);
            return 0;
        }
        if (player && msg == kRaiseMessage) {
            player->postPending_ = false;
            // Inside a call the call itself posts again when it returns.
            if (player->inCall_ == 0) player->RaisePending();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    static bool RegisterClassOnce(HINSTANCE instance) {
        static bool registered = false;  // the window thread is the only user
        if (registered) return true;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Proc;
        wc.hInstance = instance;
        wc.lpszClassName = kClassName;
        registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
        return registered;
    }
};

Mp3Player::Mp3Player() : window_(std::make_unique<Window>()) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (Window::RegisterClassOnce(instance)) {
        window_->hwnd.Reset(CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
    }
}

Mp3Player::~Mp3Player() {
    if (window_->hwnd) SetWindowLongPtrW(window_->hwnd.Get(), GWLP_USERDATA, 0);
    output_.reset();  // ends the output thread before its window goes
}

void Mp3Player::Close() {
    if (state_ == Playing && output_) output_->Stop();
    decoder_.reset();
    path_.clear();
    state_ = Closed;
}

bool Mp3Player::SetFileName(const std::string& path) {
    ++inCall_;
    Close();
    if (!window_->hwnd) {
        lastError_ = "the player has no window for its reports";
    } else if ((decoder_ = OpenSong(path, lastError_))) {
        path_ = path;
        state_ = Stopped;
        lastError_.clear();
    }
    const bool ok = state_ == Stopped;
    --inCall_;
    SchedulePending();
    return ok;
}

bool Mp3Player::Play() {
    if (state_ == Playing) {
        lastError_.clear();
        return true;
    }
    if (state_ == Closed) {
        lastError_ = "no song is open";
        return false;
    }
    if (deviceLost_) {
        lastError_ = "the audio device was lost";
        return false;
    }
    ++inCall_;
    // A song that has been played is opened again, to play from its start.
    if (!decoder_) decoder_ = OpenSong(path_, lastError_);
    bool ok = false;
    if (decoder_) {
        if (!output_) {
            const HWND hwnd = window_->hwnd.Get();
            output_ = std::make_unique<WaveOutput>([hwnd](unsigned song, WaveOutput::Outcome outcome) {
                PostMessageW(hwnd, kReportMessage, song, outcome == WaveOutput::Outcome::DeviceLost ? 1 : 0);
            });
        }
        ok = output_->Play(std::move(decoder_), ++song_, lastError_);
    }
    if (ok) {
        state_ = Playing;
        lastError_.clear();
    }
    --inCall_;
    SchedulePending();
    return ok;
}

void Mp3Player::Stop() {
    if (state_ != Playing) return;
    ++inCall_;
    // The output thread drops the song unreported; a report it sent before is stale,
    // since the state is no longer "playing".
    output_->Stop();
    state_ = Stopped;
    --inCall_;
    SchedulePending();
}

void Mp3Player::SchedulePending() {
    if (postPending_ || state_ == reported_ || !window_->hwnd) return;
    if (PostMessageW(window_->hwnd.Get(), kRaiseMessage, 0, 0)) postPending_ = true;
}

void Mp3Player::RaisePending() {
    if (state_ == reported_) return;
    const int old = reported_;
    reported_ = state_;
    if (PlayStateChange) PlayStateChange(old, reported_);
}

void Mp3Player::OnReport(unsigned song, bool deviceLost) {
    // A change of an earlier call still waiting to be raised comes first.
    if (inCall_ == 0 && postPending_) {
        postPending_ = false;
        RaisePending();
    }
    // Reports of songs stopped or replaced since are stale.
    if (song != song_ || state_ != Playing) return;
    if (deviceLost) deviceLost_ = true;
    state_ = Stopped;
    if (inCall_ == 0) {
        RaisePending();
    } else {
        SchedulePending();
    }
}

}  // namespace win32
