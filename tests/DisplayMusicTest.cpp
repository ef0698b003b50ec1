// The song list: the order songs are started in, the player states that move it on, and
// the skipping of songs that cannot be opened or played.
#include <gtest/gtest.h>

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

}  // namespace
