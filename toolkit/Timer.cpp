#include "Timer.h"

namespace toolkit {

Timer::Timer(Form& owner, std::string name, std::int64_t interval, bool enabled)
    : Control(owner, std::move(name), ControlKind::Timer), interval_(interval) {
    SetEnabled(enabled);
}

bool Timer::SetInterval(std::int64_t ms) {
    if (ms < 0 || ms > MaxInterval) return false;
    interval_ = ms;
    Changed(Change::Interval);
    return true;
}

void Timer::Tick() {
    if (Running() && OnTick) OnTick();
}

}  // namespace toolkit
