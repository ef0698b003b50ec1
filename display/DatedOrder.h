// The orders that go by when the pictures were taken, over the pictures the date keeper
// knows. By date: oldest first, the pictures without a date after the dated ones, by
// folder and name; the order settles as dates become known: the show goes on from the
// date of the last picture shown whose date it knew, and a picture whose date becomes
// known behind that place comes in the next round. On this day: the pictures taken on
// today's month and day in earlier years, each once, before any other picture.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "display/DateKeeper.h"

namespace display {

class DatedOrder {
public:
    explicit DatedOrder(DateKeeper& keeper) : keeper_(keeper) {}

    // The picture to show now; nothing when the source holds none. A round is over once
    // every folder of the source has been listed and every picture has come.
    std::optional<std::string> Next();
    // Goes on after the picture at path, where the last show stopped: from its date, as
    // soon as that is known, unless a picture of a known date has been shown before.
    void GoOnAfter(const std::string& path) { resume_ = path; }
    // The pictures the last show told would come first: they come first, before the index
    // is read, each as long as it is still a picture of the source.
    void StartWith(std::vector<std::string> paths) { hint_ = std::move(paths); }
    // The next count pictures of the order as it stands, without moving it: after the
    // place the show has reached, or (fromStart) those a round begins with.
    std::vector<std::string> Upcoming(std::size_t count, bool fromStart);

    // How many pictures of the order are taken in from the index before the first.
    static constexpr std::size_t Preloaded = 16;

private:
    // Where a picture stands in the order.
    struct Place {
        bool dated = false;
        std::int64_t when = 0;  // seconds of the camera's clock
        std::uint32_t id = 0;
    };
    Place PlaceOf(std::uint32_t id) const;
    bool Before(const Place& a, const Place& b) const;
    std::optional<std::uint32_t> Best();
    // The picture id comes now: marked for this round, the place moved on to it.
    std::string Shown(std::uint32_t id);
    // Before the first picture: the first few pictures of the order taken in from the index
    // at once, so that the show starts with them while the rest is taken in step by step.
    void Preload();

    DateKeeper& keeper_;
    std::vector<std::uint32_t> shownIn_;  // by picture: the round it last came in
    std::uint32_t round_ = 1;
    bool anyThisRound_ = false;
    bool preloaded_ = false;
    std::optional<Place> after_;  // the last picture shown whose date was known
    std::string resume_;
    std::vector<std::string> hint_;
};

class ThisDayOrder {
public:
    // shuffled: the pictures of the day in a random order; otherwise by date.
    ThisDayOrder(DateKeeper& keeper, bool shuffled, std::uint64_t seed)
        : keeper_(keeper), shuffled_(shuffled), random_(seed) {}

    // The next picture taken on this day in an earlier year that has not come in this show;
    // nothing when there is none (now).
    std::optional<std::string> Next();

private:
    DateKeeper& keeper_;
    bool shuffled_;
    std::mt19937_64 random_;
    std::vector<bool> shown_;  // by picture
};

}  // namespace display
