// The turns a show has shown, for stepping back and forward through them with the keys:
// what each screen showed at each turn, the newest last, and where the show stands.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "display/PictureScreen.h"

namespace display {

// What every screen showed at one turn: this window's first, then each cover's.
using Turn = std::vector<Showing>;

class ShowHistory {
public:
    // How many turns before the one shown now are kept.
    static constexpr std::size_t Kept = 100;

    // A new turn, shown now; the oldest goes beyond Kept. Only at the newest turn.
    void Add(Turn turn) {
        turns_.push_back(std::move(turn));
        if (turns_.size() > Kept + 1) turns_.pop_front();
        at_ = turns_.size() - 1;
    }
    // What screen shows at the turn shown now, after it changed (a picture passed over).
    void Correct(std::size_t screen, const Showing& showing) {
        if (turns_.empty()) turns_.emplace_back();
        Turn& turn = turns_[at_];
        if (turn.size() <= screen) turn.resize(screen + 1);
        turn[screen] = showing;
    }

    bool CanGoBack() const { return at_ > 0; }
    bool CanGoForward() const { return at_ + 1 < turns_.size(); }
    // The turn before the one shown, or after it, which is then the one shown.
    const Turn& Back() { return turns_[--at_]; }
    const Turn& Forward() { return turns_[++at_]; }
    // The turn after the one shown; null at the newest.
    const Turn* Following() const { return CanGoForward() ? &turns_[at_ + 1] : nullptr; }

private:
    std::deque<Turn> turns_;
    std::size_t at_ = 0;
};

}  // namespace display
