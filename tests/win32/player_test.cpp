// The MCI song player against the real "mpegvideo" device: states, the end-of-song
// event, files that are no songs, and a handler that moves a song list on.
#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/paths.h"
#include "win32/player.h"
#include "win32/utf8.h"

namespace {

using Events = std::vector<std::pair<int, int>>;

// Handles this thread's messages until done() holds. The limit only keeps a broken
// player from hanging the run.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 30000) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

std::wstring Mci(const std::wstring& command) {
    wchar_t answer[128] = {};
    if (mciSendStringW(command.c_str(), answer, ARRAYSIZE(answer), nullptr) != 0) return L"error";
    return answer;
}

int LengthMs(const win32::MciPlayer& player) {
    return _wtoi(Mci(L"status " + win32::Widen(player.Alias()) + L" length").c_str());
}

int OpenDevices() { return _wtoi(Mci(L"sysinfo all quantity open").c_str()); }

const std::string kSong1 = fixtures::Path("song1.mp3");  // 1.0 s
const std::string kSong2 = fixtures::Path("song2.mp3");  // 1.3 s
const std::string kSong3 = fixtures::Path("song3.mp3");  // 2.0 s

TEST(MciPlayer, ReportsItsStatesAndTheEndOfASong) {
    win32::MciPlayer player;
    Events events;
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };

    EXPECT_EQ(player.PlayState(), 6);
    EXPECT_FALSE(player.Play());  // nothing open

    ASSERT_TRUE(player.SetFileName(kSong1)) << "MCI error " << player.LastError();
    EXPECT_EQ(player.PlayState(), 0);
    ASSERT_TRUE(player.Play()) << "MCI error " << player.LastError();
    EXPECT_EQ(player.PlayState(), 2);
    EXPECT_TRUE(player.Play());  // already playing
    // Changes made by the caller's own calls come later, from the message loop.
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (Events{{6, 2}, {2, 0}}));
    EXPECT_EQ(player.PlayState(), 0);

    // A finished song plays again from its start.
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 4; }));
    EXPECT_EQ(events, (Events{{6, 2}, {2, 0}, {0, 2}, {2, 0}}));
}

TEST(MciPlayer, RefusesFilesThatAreNoSongs) {
    const std::string notSongs[] = {
        fixtures::Path("empty.mp3"),
        fixtures::Path("broken.mp3"),
        fixtures::Path("no such song.mp3"),
        fixtures::Path("a \"quoted\" name.mp3"),
        "",
    };
    win32::MciPlayer player;
    for (const std::string& path : notSongs) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(player.SetFileName(kSong1)) << "MCI error " << player.LastError();
        EXPECT_FALSE(player.SetFileName(path));
        EXPECT_NE(player.LastError(), 0u);
        EXPECT_EQ(player.PlayState(), 6);  // the song before is closed as well
        EXPECT_FALSE(player.Play());
    }
    EXPECT_EQ(OpenDevices(), 0);
}

TEST(MciPlayer, ANewFileClosesTheSongBefore) {
    win32::MciPlayer player;
    Events events;
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };

    ASSERT_TRUE(player.SetFileName(kSong3));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.SetFileName(kSong1));  // replaces the playing song
    EXPECT_EQ(OpenDevices(), 1);
    EXPECT_LT(LengthMs(player), 1300);  // the 1.0 s song, not the 2.0 s one
    ASSERT_TRUE(player.Play());

    ASSERT_TRUE(PumpUntil([&] { return !events.empty() && events.back().second == 0; }));
    EXPECT_EQ(events, (Events{{6, 2}, {2, 0}}));

    // A second player keeps a song of its own.
    win32::MciPlayer other;
    EXPECT_NE(other.Alias(), player.Alias());
    ASSERT_TRUE(other.SetFileName(kSong3));
    EXPECT_EQ(OpenDevices(), 2);
    EXPECT_GT(LengthMs(other), LengthMs(player));
}

TEST(MciPlayer, AReportOfTheSongBeforeIsNotTheEndOfTheNext) {
    win32::MciPlayer replaced, witness;
    std::vector<std::string> ends;
    replaced.PlayStateChange = [&](int, int to) { if (to == 0) ends.push_back("replaced"); };
    witness.PlayStateChange = [&](int, int to) { if (to == 0) ends.push_back("witness"); };

    // The 1.0 s song ends while no message is handled: its report waits in the queue
    // when the 2.0 s song takes its place. A 1.0 s song started at the same moment
    // must end first.
    ASSERT_TRUE(witness.SetFileName(kSong1));
    ASSERT_TRUE(replaced.SetFileName(kSong1));
    ASSERT_TRUE(replaced.Play());
    Sleep(1600);
    ASSERT_TRUE(replaced.SetFileName(kSong3));
    ASSERT_TRUE(replaced.Play());
    ASSERT_TRUE(witness.Play());

    ASSERT_TRUE(PumpUntil([&] { return ends.size() >= 2; }));
    EXPECT_EQ(ends, (std::vector<std::string>{"witness", "replaced"}));
}

TEST(MciPlayer, AHandlerThatStartsTheNextSongPlaysTheListInOrder) {
    // Moves the list on when the player is stopped or closed, as the display does.
    win32::MciPlayer player;
    const std::string list[] = {kSong1, kSong2, kSong3};
    int index = -1;
    int depth = 0, deepest = 0;
    std::vector<int> started;
    auto nextSong = [&] {
        ++depth;
        deepest = depth > deepest ? depth : deepest;
        const int state = player.PlayState();
        if (state == 0 || state == 6) {
            index = (index + 1) % 3;
            started.push_back(index);
            player.SetFileName(list[index]);
            player.Play();
        }
        --depth;
    };
    Events events;
    player.PlayStateChange = [&](int from, int to) {
        events.emplace_back(from, to);
        nextSong();
    };

    nextSong();
    ASSERT_TRUE(PumpUntil([&] { return started.size() >= 5; }))
        << ::testing::PrintToString(events) << ::testing::PrintToString(started);
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(deepest, 1);  // no handler ran inside another
}

}  // namespace
