// First whole-program tests: each screen saver starts, shows its window, and ends the
// way a user ends it. Each runs from a directory of its own, so no settings file or
// picture of another run is beside it.
#include <gtest/gtest.h>

#include "Driver.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

// Points near the corners and in the middle of the screen.
std::vector<POINT> SamplePoints() {
    const Rect s = ScreenRect();
    return {{s.left + 5, s.top + 5},       {s.right - 6, s.top + 5}, {s.left + 5, s.bottom - 6},
            {s.right - 6, s.bottom - 6}, {(s.left + s.right) / 2, (s.top + s.bottom) / 2}};
}

// True when every sample point shows rgb; otherwise what was seen goes to seen.
bool ScreenShows(std::uint32_t rgb, std::string& seen) {
    const Capture shot = CaptureScreen();
    seen.clear();
    bool all = true;
    for (const POINT& p : SamplePoints()) {
        const std::uint32_t px = shot.Pixel(p.x, p.y);
        seen += ColorText(px) + " ";
        all = all && px == rgb;
    }
    return all;
}

}  // namespace

TEST(LumoraStart, RunSwitchShowsAFullScreenBlackWindowThatATypedKeyEnds) {
    TempDirectory dir("lumora-run");
    const std::string scr = CopyInto(LumoraPath(), dir.Path());
    ASSERT_FALSE(scr.empty()) << "cannot copy " << LumoraPath();
    Program lumora(scr, "/S", dir.Path());
    ASSERT_TRUE(lumora.Started()) << lumora.Describe();

    HWND window = lumora.WaitForWindow(15s);
    ASSERT_NE(window, nullptr) << "no window: " << lumora.Describe();
    EXPECT_EQ(ToString(WindowRect(window)), ToString(ScreenRect()));
    std::string seen;
    EXPECT_TRUE(WaitUntil([&] { return ScreenShows(0x000000, seen); }, 5s)) << seen;

    // Keys go to the foreground window; the show must have taken it.
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 5s));
    TypeText("k");
    EXPECT_TRUE(lumora.WaitForExit(10s).has_value()) << lumora.Describe();
}

TEST(DrowselStart, OpensItsMaximizedDarkBlueWindowThatAMouseMoveEnds) {
    TempDirectory dir("drowsel-run");
    const std::string scr = CopyInto(DrowselPath(), dir.Path());
    ASSERT_FALSE(scr.empty()) << "cannot copy " << DrowselPath();
    Program drowsel(scr, "/S", dir.Path());
    ASSERT_TRUE(drowsel.Started()) << drowsel.Describe();

    HWND window = drowsel.WaitForWindow(15s);
    ASSERT_NE(window, nullptr) << "no window: " << drowsel.Describe();
    EXPECT_TRUE(WindowRect(window).Contains(ScreenRect())) << ToString(WindowRect(window));
    // Without its pictures only the dark-blue background shows.
    std::string seen;
    EXPECT_TRUE(WaitUntil([&] { return ScreenShows(0x000080, seen); }, 5s)) << seen;

    // Moves during the start-up grace period are ignored; keep moving until it ends.
    const Rect s = ScreenRect();
    int step = 0;
    const bool ended = WaitUntil(
        [&] {
            ++step;
            MoveMouse(s.left + 100 + (step % 2) * 40, s.top + 100 + (step % 3) * 40);
            return !drowsel.Running();
        },
        15s);
    EXPECT_TRUE(ended) << drowsel.Describe();
}
