// The diagnostic player log: calls, results and events pass through unchanged, each is
// one appended line, and a log that cannot be opened changes nothing but the logging.
#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "tests/FakePlayer.h"
#include "win32/platform/AppendLog.h"
#include "win32/platform/LoggingPlayer.h"

namespace {

using Events = std::vector<std::pair<int, int>>;

// The log's lines without their time stamps.
std::vector<std::string> Lines(const std::string& path) {
    // The bytes are read raw, so each line still carries the carriage return of its CRLF ending,
    // and the loop strips it before comparing.
    std::istringstream text(testsupport::ReadBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The stamp ends with " ms  ", five characters, so at + 5 is where the message starts. A
        // line without a stamp is kept and marked with "?", so "earlier run" comes back as
        // "?earlier run" and cannot pass for a logged message.
        const size_t at = line.find(" ms  ");
        lines.push_back(at == std::string::npos ? "?" + line : line.substr(at + 5));
    }
    return lines;
}

// Drives a player as the windows do: a refused file, a song that starts and is stopped,
// starts again and ends.
Events Drive(toolkit::Player& player, FakePlayer& inner) {
    Events events;
    // The handler refers to the local events and stays set after the return, so no state change
    // may reach this player once Drive is done.
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
    EXPECT_FALSE(player.SetFileName("C:\\Music\\bad.mp3"));
    EXPECT_EQ(player.PlayState(), 6);
    EXPECT_TRUE(player.SetFileName("C:\\Music\\My Song.mp3"));
    EXPECT_TRUE(player.Play());
    // Stopping takes state 2 to 0 without raising an event. The single {2, 0} the callers expect
    // comes from Finish further down, as the order of the logged lines shows.
    player.Stop();
    EXPECT_EQ(player.PlayState(), 0);
    EXPECT_TRUE(player.Play());
    EXPECT_EQ(player.PlayState(), 2);
    // The song ends on the inner player, so the event has to travel through the wrapper to reach
    // the handler set above.
    inner.Finish();
    EXPECT_EQ(player.PlayState(), 0);
    return events;
}

TEST(LoggingPlayer, PassesEverythingThroughAndAppendsOneLinePerCallOrChange) {
    testsupport::TempDir dir;
    const std::string log = dir.File("music.log");
    ASSERT_TRUE(testsupport::WriteBytes(log, "earlier run\r\n"));
    const std::string pid = "log of process " + std::to_string(GetCurrentProcessId());

    FakePlayer inner;
    inner.unopenable = {"C:\\Music\\bad.mp3"};
    {
        // The block destroys the logger before the checks below, while inner, declared outside it,
        // lives on.
        win32::LoggingPlayer logged(inner, std::make_shared<win32::AppendLog>(log));
        ASSERT_TRUE(logged.Ok());
        EXPECT_EQ(Drive(logged, inner), (Events{{2, 0}}));
    }
    EXPECT_EQ(inner.calls, (std::vector<std::string>{"Open C:\\Music\\bad.mp3", "Open C:\\Music\\My Song.mp3", "Play",
                                                     "Stop", "Play"}));
    // A handler left behind would call into a logger that no longer exists.
    EXPECT_FALSE(inner.PlayStateChange) << "the logger left its handler on the player it wrapped";

    // A second run appends after the first.
    { win32::LoggingPlayer again(inner, std::make_shared<win32::AppendLog>(log)); }
    // Each logger writes the process line when it is made, so the second one, which gets no calls,
    // adds just that. Reading PlayState adds no line, though Drive does so four times.
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"?earlier run", pid,
                                                    "SetFileName failed, state 6: C:\\Music\\bad.mp3",
                                                    "SetFileName ok, state 0: C:\\Music\\My Song.mp3",
                                                    "Play ok, state 2", "Stop, state 0", "Play ok, state 2",
                                                    "PlayStateChange 2 -> 0", pid}));
}

TEST(LoggingPlayer, AFailedCallCarriesTheReasonTheInnerPlayerGives) {
    testsupport::TempDir dir;
    const std::string log = dir.File("music.log");
    FakePlayer inner;
    inner.unopenable = {"C:\\Music\\bad.mp3"};
    {
        win32::LoggingPlayer logged(inner, std::make_shared<win32::AppendLog>(log),
                                    [] { return std::string("the file is empty"); });
        Drive(logged, inner);
    }
    const std::vector<std::string> lines = Lines(log);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "SetFileName failed (the file is empty), state 6: C:\\Music\\bad.mp3");
    EXPECT_EQ(lines[2], "SetFileName ok, state 0: C:\\Music\\My Song.mp3");
}

TEST(LoggingPlayer, AnAnswerThatASongCannotStartCarriesTheReason) {
    testsupport::TempDir dir;
    const std::string log = dir.File("music.log");
    FakePlayer inner;
    // In this mode opening and playing both succeed at once with state 3, even for a bad song, and
    // the outcome arrives with Answer.
    inner.async = true;
    inner.unopenable = {"C:\\Music\\bad.mp3"};
    inner.unplayable = {"C:\\Music\\mute.mp3"};
    {
        win32::LoggingPlayer logged(inner, std::make_shared<win32::AppendLog>(log), [] { return std::string("why"); });
        for (const char* song : {"C:\\Music\\bad.mp3", "C:\\Music\\mute.mp3", "C:\\Music\\good.mp3"}) {
            EXPECT_TRUE(logged.SetFileName(song));
            EXPECT_TRUE(logged.Play());
            inner.Answer();
        }
    }
    const std::vector<std::string> lines = Lines(log);
    // One process line and three lines for each of three songs make 10, so the state changes stand
    // at 3, 6 and 9.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "SetFileName ok, state 3: C:\\Music\\bad.mp3");
    EXPECT_EQ(lines[2], "Play ok, state 3");
    EXPECT_EQ(lines[3], "PlayStateChange 3 -> 6 (why)");
    EXPECT_EQ(lines[6], "PlayStateChange 3 -> 0 (why)");
    // The callback would answer "why" here too, but a change from 3 to 2 is a start, so no reason
    // is added.
    EXPECT_EQ(lines[9], "PlayStateChange 3 -> 2");
}

TEST(LoggingPlayer, WithALogThatCannotBeOpenedThePlayerStillWorks) {
    testsupport::TempDir dir;
    FakePlayer inner;
    inner.unopenable = {"C:\\Music\\bad.mp3"};
    // The parent directory does not exist, so the file cannot be created.
    win32::LoggingPlayer logged(inner, std::make_shared<win32::AppendLog>(dir.File("no such directory\\music.log")));
    EXPECT_FALSE(logged.Ok());
    EXPECT_EQ(Drive(logged, inner), (Events{{2, 0}}));
}

TEST(LoggingPlayer, TwoPlayersShareOneLogLineByLine) {
    testsupport::TempDir dir;
    const std::string log = dir.File("music.log");
    // This reference outlives both loggers, so the lines must be in the file before the log object
    // is destroyed.
    auto shared = std::make_shared<win32::AppendLog>(log);
    FakePlayer first, second;
    {
        // Both loggers are made before any call, which puts the two process lines first. After
        // them the lines follow the order of the calls, whichever player they came through.
        win32::LoggingPlayer a(first, shared), b(second, shared);
        EXPECT_TRUE(a.SetFileName("C:\\Music\\a.mp3"));
        EXPECT_TRUE(b.SetFileName("C:\\Music\\b.mp3"));
        EXPECT_TRUE(a.Play());
    }
    const std::string pid = "log of process " + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(Lines(log), (std::vector<std::string>{pid, pid, "SetFileName ok, state 0: C:\\Music\\a.mp3",
                                                    "SetFileName ok, state 0: C:\\Music\\b.mp3", "Play ok, state 2"}));
}

}  // namespace
