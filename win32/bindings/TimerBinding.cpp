// Timers: a running toolkit timer (enabled, interval above 0) owns one SetTimer timer
// on its form's window; WM_TIMER with its id becomes Tick().
#include "win32/bindings/TimerBinding.h"

#include "toolkit/Timer.h"

namespace win32 {

TimerBinding::TimerBinding(HWND window, UINT_PTR id, toolkit::Timer& timer)
    : window_(window), id_(id) {
    Apply(timer);
}

void TimerBinding::StateChanged(toolkit::Control& control, const toolkit::ChangeNotice&) {
    Apply(static_cast<toolkit::Timer&>(control));
}

void TimerBinding::Apply(const toolkit::Timer& timer) {
    if (!window_) return;
    if (timer.Running()) {
        const UINT interval = static_cast<UINT>(timer.Interval());  // at most 2^31-1
        // Only a change restarts the countdown; a repeated enable keeps the rhythm.
        if (running_ && interval == interval_) return;
        running_ = SetTimer(window_, id_, interval, nullptr) != 0;
        interval_ = interval;
    } else if (running_) {
        KillTimer(window_, id_);
        running_ = false;
    }
}

bool TimerBinding::OnTimer(UINT_PTR id, toolkit::Control& control) {
    if (id != id_) return false;
    static_cast<toolkit::Timer&>(control).Tick();
    return true;
}

void TimerBinding::WindowGone() {
    if (running_ && window_) KillTimer(window_, id_);
    running_ = false;
    window_ = nullptr;
}

}  // namespace win32
