// Time for the native tests: a clock the test moves on, ticking the timers of a form as
// the window binding's system timers would: one interval after another while a timer
// runs, the countdown started afresh when it is enabled again or given a new interval.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/Timer.h"

class FakeClock {
public:
    // Attaches a peer to every timer of form (before its load handler runs).
    void Bind(toolkit::Form& form) {
        for (toolkit::Control* c : form.Controls())
            if (c->Kind() == toolkit::ControlKind::Timer) {
                peers_.push_back(std::make_unique<Peer>(*this, static_cast<toolkit::Timer&>(*c)));
                c->AttachPeer(peers_.back().get());
            }
    }

    // Moves the time on by ms, ticking every timer that comes due, earliest first.
    void Advance(std::int64_t ms) {
        const std::int64_t until = now_ + ms;
        for (;;) {
            Peer* next = nullptr;
            for (const auto& p : peers_)
                if (p->running && p->due <= until && (!next || p->due < next->due)) next = p.get();
            if (!next) break;
            now_ = next->due;
            next->due += next->interval;
            next->timer.Tick();
        }
        now_ = until;
    }
    std::int64_t Now() const { return now_; }

private:
    struct Peer : toolkit::ControlPeer {
        Peer(FakeClock& c, toolkit::Timer& t) : clock(c), timer(t) { Apply(); }
        void StateChanged(toolkit::Control&, const toolkit::ChangeNotice&) override { Apply(); }
        void Apply() {
            if (!timer.Running()) {
                running = false;
                return;
            }
            if (running && interval == timer.Interval()) return;  // a repeated enable keeps the rhythm
            running = true;
            interval = timer.Interval();
            due = clock.now_ + interval;
        }
        FakeClock& clock;
        toolkit::Timer& timer;
        bool running = false;
        std::int64_t interval = 0, due = 0;
    };

    std::int64_t now_ = 0;
    std::vector<std::unique_ptr<Peer>> peers_;
};
