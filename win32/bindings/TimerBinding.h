// A toolkit timer as a SetTimer timer of its form's window.
#pragma once

#include "win32/bindings/ControlBinding.h"

namespace toolkit { class Timer; }

namespace win32 {

class TimerBinding : public ControlBinding {
public:
    TimerBinding(HWND window, UINT_PTR id, toolkit::Timer& timer);
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override;
    bool OnTimer(UINT_PTR id, toolkit::Control& control) override;
    void WindowGone() override;

private:
    void Apply(const toolkit::Timer& timer);

    HWND window_;
    UINT_PTR id_;
    bool running_ = false;
    UINT interval_ = 0;
};

}  // namespace win32
