// MciPlayer: one song at a time on MCI's "mpegvideo" device, driven by command
// strings; "play ... notify" reports a song's end to a message-only window.
#include "win32/player.h"

#include <windows.h>
#include <mmsystem.h>

#include "win32/scoped.h"
#include "win32/utf8.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"LumoraMciPlayer";
// Posted to the player's own window: raise the change the last call made.
constexpr UINT kRaiseMessage = WM_APP + 0x51;
// Posted after closing a song that was playing: MCI reports before it are that song's.
constexpr UINT kFenceMessage = WM_APP + 0x52;

unsigned NextAliasNumber() {
    static unsigned counter = 0;  // the window thread is the only user
    return ++counter;
}

}  // namespace

struct MciPlayer::Window {
    ScopedWindow hwnd;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* player = reinterpret_cast<MciPlayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (player && msg == MM_MCINOTIFY) {
            player->OnNotify(static_cast<std::uintptr_t>(wParam),
                             static_cast<std::intptr_t>(lParam));
            return 0;
        }
        if (player && msg == kFenceMessage) {
            if (player->fencesPending_ > 0) --player->fencesPending_;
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
        static bool registered = false;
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

MciPlayer::MciPlayer()
    : window_(std::make_unique<Window>()),
      alias_("lumora_song_" + std::to_string(NextAliasNumber())) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (Window::RegisterClassOnce(instance)) {
        window_->hwnd.Reset(CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                            nullptr, instance, this));
    }
}

MciPlayer::~MciPlayer() {
    if (window_->hwnd) SetWindowLongPtrW(window_->hwnd.Get(), GWLP_USERDATA, 0);
    Close();
}

bool MciPlayer::Send(const std::wstring& command, bool notify) {
    HWND callback = notify ? window_->hwnd.Get() : nullptr;
    lastError_ = mciSendStringW(command.c_str(), nullptr, 0, callback);
    return lastError_ == 0;
}

void MciPlayer::Close() {
    if (open_) {
        const bool abandoned = state_ == Playing;  // its play still awaits its report
        mciSendStringW((L"close " + Widen(alias_)).c_str(), nullptr, 0, nullptr);
        open_ = false;
        deviceId_ = 0;
        // MCI posts the report of an abandoned play (aborted, or the end that came
        // just before) while closing; the fence posted after it marks where the
        // reports of the songs that follow begin.
        if (abandoned && window_->hwnd &&
            PostMessageW(window_->hwnd.Get(), kFenceMessage, 0, 0))
            ++fencesPending_;
    }
    state_ = Closed;
}

bool MciPlayer::SetFileName(const std::string& path) {
    ++inCall_;
    const bool ok = Open(path);
    --inCall_;
    SchedulePending();
    return ok;
}

bool MciPlayer::Open(const std::string& path) {
    Close();
    bool ok = false;
    if (!window_->hwnd) {
        lastError_ = MCIERR_OUT_OF_MEMORY;  // no window for the song's end
    } else if (path.empty() || path.find('"') != std::string::npos) {
        lastError_ = MCIERR_FILENAME_REQUIRED;  // no file name MCI could parse
    } else if (Send(L"open \"" + Widen(path) + L"\" type mpegvideo alias " + Widen(alias_))) {
        open_ = true;
        deviceId_ = mciGetDeviceIDW(Widen(alias_).c_str());  // 0 when MCI does not say
        state_ = Stopped;
        ok = true;
    }
    return ok;
}

bool MciPlayer::Play() {
    if (state_ == Playing) {
        lastError_ = 0;
        return true;
    }
    if (state_ == Closed) {
        lastError_ = MCIERR_INVALID_DEVICE_NAME;  // nothing open
        return false;
    }
    ++inCall_;
    // Wine plays nothing for "play ... from 0" once a song has ended, and sends no
    // notification either; a seek to the start first works there and on Windows.
    const std::wstring alias = Widen(alias_);
    const bool ok = Send(L"seek " + alias + L" to start") && Send(L"play " + alias + L" notify", true);
    if (ok) state_ = Playing;
    --inCall_;
    SchedulePending();
    return ok;
}

void MciPlayer::Stop() {
    if (state_ != Playing) return;
    ++inCall_;
    Send(L"stop " + Widen(alias_));
    state_ = Stopped;
    // The stopped play's report arrives after this; the fence marks where it ends.
    if (window_->hwnd && PostMessageW(window_->hwnd.Get(), kFenceMessage, 0, 0)) ++fencesPending_;
    --inCall_;
    SchedulePending();
}

void MciPlayer::SchedulePending() {
    if (postPending_ || state_ == reported_ || !window_->hwnd) return;
    if (PostMessageW(window_->hwnd.Get(), kRaiseMessage, 0, 0)) postPending_ = true;
}

void MciPlayer::RaisePending() {
    if (state_ == reported_) return;
    const int old = reported_;
    reported_ = state_;
    if (PlayStateChange) PlayStateChange(old, reported_);
}

void MciPlayer::OnNotify(std::uintptr_t flag, std::intptr_t device) {
    // A change of an earlier call still waiting to be raised comes first.
    if (inCall_ == 0 && postPending_) {
        postPending_ = false;
        RaisePending();
    }
    if (fencesPending_ > 0) return;  // a report of a song closed since
    if (state_ != Playing || flag == MCI_NOTIFY_SUPERSEDED) return;
    // Windows names the device; Wine passes 0.
    if (device != 0 && deviceId_ != 0 && static_cast<std::uint32_t>(device) != deviceId_) return;
    // An abort or failure while the device still plays is no end of this song. (At a
    // song's successful end Wine may still report "playing" for a moment.)
    if (flag != MCI_NOTIFY_SUCCESSFUL) {
        wchar_t mode[32] = {};
        const std::wstring status = L"status " + Widen(alias_) + L" mode";
        if (mciSendStringW(status.c_str(), mode, ARRAYSIZE(mode), nullptr) == 0 &&
            lstrcmpiW(mode, L"playing") == 0)
            return;
    }
    state_ = Stopped;
    if (inCall_ == 0) {
        RaisePending();
    } else {
        SchedulePending();
    }
}

}  // namespace win32
