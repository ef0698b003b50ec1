// A timer with an interval in milliseconds, running while it is enabled. The binding
// calls Tick() on the window thread; an interval of 0 never ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Control.h"

namespace toolkit {

class Timer : public Control {
public:
    static constexpr std::int64_t MaxInterval = 2147483647;

    Timer(Form& owner, std::string name, std::int64_t interval = 0, bool enabled = false);

    std::int64_t Interval() const { return interval_; }
    // Refuses (returns false, nothing changes) an interval outside 0..MaxInterval.
    bool SetInterval(std::int64_t ms);
    // True when the timer should be delivering ticks.
    bool Running() const { return Enabled() && interval_ > 0; }
    void Tick();

    std::function<void()> OnTick;

private:
    std::int64_t interval_;
};

}  // namespace toolkit
