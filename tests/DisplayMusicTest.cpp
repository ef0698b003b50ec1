// The song list: the order songs are started in, the player states that move it on, and
// the skipping of songs that cannot be opened or played, with a player that answers at
// once and with one that answers later.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FakeLumora.h"

namespace {

struct Music : FakeLumora {
    explicit Music(const std::vector<std::string>& songs, const std::string& arguments = "/S") {
        std::vector<std::string> ini{"0001", std::to_string(songs.size())};
        ini.insert(ini.end(), songs.begin(), songs.end());
        for (const char* l : {"2000", "True", "True", "True"}) ini.push_back(l);
        Settings(ini);
        host.windows.insert(5);
        arguments_ = arguments;
    }
    Music& Start() {
        Run(arguments_);
        return *this;
    }
    // Lets the playing song end n times.
    void Finish(int n) {
        for (int i = 0; i < n; ++i) player.Finish();
    }
    std::string arguments_;
};

const Log Three = {"s1", "s2", "s3"};

TEST(DisplayMusic, SongsLoopInListOrder) {
    Music run(Three);
    run.Start();
    EXPECT_EQ(run.player.calls, (Log{"Open s1", "Play"}));
    run.Finish(4);
    EXPECT_EQ(run.player.Opened(), (Log{"s1", "s2", "s3", "s1", "s2"}));
    EXPECT_EQ(run.player.calls.size(), 10u);  // every song opened and played once
}

TEST(DisplayMusic, OneSongStartsAgainEachTimeItEnds) {
    Music run({"only"});
    run.Start().Finish(2);
    EXPECT_EQ(run.player.Opened(), (Log{"only", "only", "only"}));
}

TEST(DisplayMusic, EmptyListNeverTouchesThePlayer) {
    Music run({});
    run.Start();
    run.Finish(1);
    run.player.Finish(toolkit::Player::Closed);
    EXPECT_TRUE(run.player.calls.empty());
    EXPECT_EQ(run.Form().Timer1.Interval(), 2000);
}

TEST(DisplayMusic, OnlyStoppedAndClosedMoveTheListOn) {
    Music run(Three);
    run.Start();
    for (int state : {int(toolkit::Player::Paused), int(toolkit::Player::Playing), 3, 9}) {
        run.player.Finish(state);
        EXPECT_EQ(run.player.Opened(), Log{"s1"}) << state;
    }
    run.player.Finish(toolkit::Player::Closed);  // a stop for another reason than the end
    EXPECT_EQ(run.player.Opened(), (Log{"s1", "s2"}));
}

TEST(DisplayMusic, PlaysInPreviewToo) {
    Music run(Three, "/p 5");
    run.Start().Finish(1);
    EXPECT_EQ(run.player.Opened(), (Log{"s1", "s2"}));
}

TEST(DisplayMusic, SongsThatFailAfterTheLoadAreSkipped) {
    Music run({"s1", "s2", "s3", "s4"});
    run.Start();
    run.player.unopenable = {"s2"};
    run.player.unplayable = {"s3"};
    run.Finish(2);
    EXPECT_EQ(run.player.Opened(), (Log{"s1", "s2", "s3", "s4", "s1"}));
    EXPECT_FALSE(run.Form().MusicStopped());
}

TEST(DisplayMusic, WhenEverySongFailsInOnePassTheMusicStops) {
    Music run(Three);
    run.Start();
    run.player.unopenable = {"s1", "s2", "s3"};
    run.Finish(1);
    EXPECT_EQ(run.player.Opened(), (Log{"s1", "s2", "s3", "s1"}));
    EXPECT_TRUE(run.Form().MusicStopped());
    run.player.unopenable.clear();
    run.player.Finish(toolkit::Player::Closed);
    EXPECT_EQ(run.player.Opened().size(), 4u);  // nothing more is tried
    EXPECT_TRUE(run.Form().Timer1.Running());   // the pictures go on
}

TEST(DisplayMusic, FirstSongFailingAtTheLoadTakesTheFallbackWithoutMusic) {
    for (bool openFails : {true, false}) {
        Music run(Three);
        (openFails ? run.player.unopenable : run.player.unplayable) = {"s1"};
        run.Start();
        EXPECT_EQ(run.player.Opened(), Log{"s1"});  // no skipping during the load
        EXPECT_EQ(run.Form().Timer1.Interval(), 1000);
        run.player.Finish(toolkit::Player::Stopped);  // a late report of the failed start
        EXPECT_EQ(run.player.Opened(), Log{"s1"});
    }
}

TEST(DisplayMusic, AStateChangeReportedInsideThePlayersCallsDoesNotMoveTheListOn) {
    Music run(Three);
    run.player.eventsInsideCalls = true;
    run.Start();
    EXPECT_EQ(run.player.calls, (Log{"Open s1", "Play"}));
    run.Finish(1);
    EXPECT_EQ(run.player.Opened(), (Log{"s1", "s2"}));
}

// What a run of the show makes of a song list: the songs given to the player, whether
// the music stopped, and the picture interval, after the load and after each song's end.
struct Outcome {
    Log opened;
    bool stopped;
    std::vector<std::int64_t> intervals;
    bool operator==(const Outcome& o) const {
        return opened == o.opened && stopped == o.stopped && intervals == o.intervals;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << ::testing::PrintToString(o.opened) << (o.stopped ? " stopped" : " playing") << " intervals";
    for (std::int64_t i : o.intervals) out << " " << i;
    return out;
}

Outcome PlayThrough(const Log& songs, const std::set<std::string>& unopenable, const std::set<std::string>& unplayable,
                    bool async) {
    Music run(songs);
    run.player.async = async;
    run.player.unopenable = unopenable;
    run.player.unplayable = unplayable;
    run.Start();
    // Each answer may ask for the next song, which answers in turn.
    auto answer = [&] {
        for (int i = 0; i < 20 && run.player.answerPending; ++i) run.player.Answer();
    };
    answer();
    Outcome o{{}, false, {run.Form().Timer1.Interval()}};
    for (int end = 0; end < 6; ++end) {
        if (run.player.state == toolkit::Player::Playing) run.player.Finish();
        answer();
        o.intervals.push_back(run.Form().Timer1.Interval());
    }
    o.opened = run.player.Opened();
    o.stopped = run.Form().MusicStopped();
    return o;
}

TEST(DisplayMusic, APlayerThatAnswersLaterSkipsFailingSongsInTheOrderOfOneThatAnswersAtOnce) {
    const Log songs{"s1", "s2", "s3", "s4"};
    struct Case {
        std::string name;
        std::set<std::string> unopenable, unplayable;
    };
    std::vector<Case> cases;
    for (const std::string& s : songs) {
        cases.push_back({"cannot open " + s, {s}, {}});
        cases.push_back({"cannot play " + s, {}, {s}});
    }
    cases.push_back({"cannot open s2 and s3 in a row", {"s2", "s3"}, {}});
    cases.push_back({"none can start after the first", {"s2", "s3"}, {"s4"}});
    cases.push_back({"none can start", {"s1", "s2"}, {"s3", "s4"}});
    for (const Case& c : cases) {
        const Outcome now = PlayThrough(songs, c.unopenable, c.unplayable, false);
        const Outcome later = PlayThrough(songs, c.unopenable, c.unplayable, true);
        EXPECT_EQ(later, now) << c.name;
    }
    // Among them, as the show has always done: a failing first song takes the fallback
    // without music, and one after it is passed over.
    EXPECT_EQ(PlayThrough(songs, {"s1"}, {}, true), (Outcome{{"s1"}, true, {1000, 1000, 1000, 1000, 1000, 1000, 1000}}));
    EXPECT_EQ(PlayThrough(songs, {"s3"}, {}, true).opened, (Log{"s1", "s2", "s3", "s4", "s1", "s2", "s3", "s4", "s1"}));
    // Only s1 can start: each of its ends tries the three others, then it again.
    const Outcome alone = PlayThrough(songs, {"s2", "s3"}, {"s4"}, true);
    EXPECT_EQ(alone.opened.size(), 1u + 6 * 4);
    EXPECT_FALSE(alone.stopped);
}

TEST(DisplayMusic, TheFirstSongsAnswerDecidesTheFallbackWhenItComes) {
    Music run(Three);
    run.player.async = true;
    run.player.unplayable = {"s1"};
    run.Start();
    EXPECT_EQ(run.player.calls, (Log{"Open s1", "Play"}));
    EXPECT_EQ(run.Form().Timer1.Interval(), 2000);  // the show goes on meanwhile
    run.player.Finish(toolkit::Player::Waiting);     // a change on the way: nothing yet
    EXPECT_EQ(run.player.Opened(), Log{"s1"});
    EXPECT_FALSE(run.Form().MusicStopped());
    run.player.Answer();
    EXPECT_EQ(run.Form().Timer1.Interval(), 1000);
    EXPECT_TRUE(run.Form().Timer1.Enabled());
    EXPECT_TRUE(run.Form().MusicStopped());
    run.player.Finish(toolkit::Player::Stopped);  // a late report
    EXPECT_EQ(run.player.Opened(), Log{"s1"});
}

}  // namespace
