// Bookkeeping of the form windows of one program and the end of the program: when
// EndProgram is called or the last form window is destroyed, a quit message ends the loop.
#include "win32/platform/WinWindowSystem.h"

#include <windows.h>

#include <vector>

#include "win32/bindings/FormWindow.h"

namespace win32 {

class WinWindowSystem::Windows : public FormWindowOwner {
public:
    ~Windows() {
        tearingDown_ = true;
        list_.clear();
    }

    bool Ended() const override { return ended_; }
    void WindowDestroyed() override {
        if (ended_ || tearingDown_) return;
        for (const auto& w : list_)
            if (w->Alive()) return;
        PostQuitMessage(0);
    }

    FormWindow* FindOpen(const toolkit::Form& form) {
        for (const auto& w : list_)
            if (w->Alive() && w->IsFor(form)) return w.get();
        return nullptr;
    }

    // Closed windows stay listed (a handler of one may still be on the stack) until the
    // window system goes; they hold nothing but a few small objects by then.
    std::vector<std::unique_ptr<FormWindow>> list_;
    bool ended_ = false;
    bool tearingDown_ = false;
};

WinWindowSystem::WinWindowSystem() : windows_(std::make_unique<Windows>()) {}
WinWindowSystem::~WinWindowSystem() = default;

void WinWindowSystem::Load(toolkit::Form& form) {
    if (windows_->ended_ || windows_->FindOpen(form)) return;
    windows_->list_.push_back(std::make_unique<FormWindow>(form, *windows_));
    if (!windows_->list_.back()->Create()) {
        PostQuitMessage(1);  // nothing can be shown; do not leave the loop waiting
        return;
    }
    form.Form_Load();
}

void WinWindowSystem::Show(toolkit::Form& form) {
    if (windows_->ended_) return;
    if (FormWindow* w = windows_->FindOpen(form)) w->Show();
}

void WinWindowSystem::EndProgram() {
    if (windows_->ended_) return;
    windows_->ended_ = true;
    for (const auto& w : windows_->list_) w->Silence();
    PostQuitMessage(0);
}

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<toolkit::Monitor>*>(data)->push_back(
            {{r.left, r.top, r.right - r.left, r.bottom - r.top}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

}  // namespace

std::vector<toolkit::Monitor> WinWindowSystem::Monitors() {
    std::vector<toolkit::Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool WinWindowSystem::Ended() const { return windows_->ended_; }

int RunMessageLoop() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) return 1;
        if (FormWindow::HandleDialogKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace win32
