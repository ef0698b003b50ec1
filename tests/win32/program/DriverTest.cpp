// Self-test of the whole-program driver against its own target window program: every
// driver feature the program tests rely on, end to end under Wine.
#include <gtest/gtest.h>

#include <sstream>

#include "Driver.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

constexpr int kLog = 1, kInfo = 2;

// The events the target recorded, as one space-separated text.
std::string Log(HWND w) { return DialogItemText(w, kLog); }

// The log without the repeated moves to the spot the pointer already was at (Wine adds
// one when a window appears under the pointer and may echo a move of its own), or
// without any move at all.
std::string FilteredLog(HWND w, bool keepMoves) {
    std::istringstream in(Log(w));
    std::string entry, out, lastMove;
    while (in >> entry) {
        if (entry.compare(0, 2, "m:") == 0) {
            if (!keepMoves || entry == lastMove) continue;
            lastMove = entry;
        }
        out += (out.empty() ? "" : " ") + entry;
    }
    return out;
}

// Starts the target at a known place and waits until it is up and in front.
struct Target {
    TempDirectory dir{"driver"};
    Program program;
    HWND window = nullptr;

    explicit Target(const std::string& arguments, const std::string& workingDir = "")
        : program(TargetPath(), arguments, workingDir.empty() ? dir.Path() : workingDir) {
        window = program.WaitForWindow(10s);
    }
};

}  // namespace

TEST(DriverPaths, UnixPathsMapToDriveZ) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/work/main/build/Lumora.scr", "Z:\\work\\main\\build\\Lumora.scr"},
        {"/tmp/with space/a", "Z:\\tmp\\with space\\a"},
        {"/", "Z:\\"},
        {"C:/users/x", "C:\\users\\x"},
        {"C:\\already\\windows", "C:\\already\\windows"},
        {"relative/name", "relative\\name"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowsPath(c.in), c.out) << c.in;
}

TEST(Driver, StartsWithArgumentsInTheWorkingDirectory) {
    TempDirectory dir("driver cwd");
    ASSERT_TRUE(dir.Ok());
    Target t("--color 102030 \"two words\"", dir.Path());
    ASSERT_NE(t.window, nullptr) << t.program.Describe();
    EXPECT_EQ(DialogItemText(t.window, kInfo),
              "cwd=" + dir.Path() + ";args=--color|102030|two words");
    EXPECT_EQ(WindowText(t.window), "Driver target");
    EXPECT_EQ(WindowRect(t.window), (Rect{100, 80, 500, 380}));
}

TEST(Driver, TypedCharactersAndVirtualKeysArrive) {
    Target t("");
    ASSERT_NE(t.window, nullptr) << t.program.Describe();
    ASSERT_TRUE(Activate(t.window));
    TypeText("aZ 1");
    PressKey(VK_LEFT);
    PressKey(VK_F5);
    KeyDown(VK_SHIFT);
    PressKey('B');
    KeyUp(VK_SHIFT);
    TypeText("\xC3\xA9");  // a character with no key of its own on the US layout
    // Keys down and characters; the space character reads as an empty "c:".
    const std::string expected =
        "k:65 c:a k:16 k:90 c:Z k:32 c: k:49 c:1 k:37 k:116 k:16 k:66 c:B k:231 c:\xC3\xA9";
    EXPECT_TRUE(WaitUntil([&] { return FilteredLog(t.window, false) == expected; }, 3s))
        << Log(t.window);
}

TEST(Driver, MouseMovesAndClicksArriveWhereSent) {
    Target t("");
    ASSERT_NE(t.window, nullptr) << t.program.Describe();
    const Rect client = ClientRectOnScreen(t.window);
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        const int x = 10 + 30 * i, y = 200 - 20 * i;
        MoveMouse(client.left + x, client.top + y);
        EXPECT_EQ(CursorPosition().x, client.left + x);
        EXPECT_EQ(CursorPosition().y, client.top + y);
        expected += "m:" + std::to_string(x) + "," + std::to_string(y) + " ";
    }
    Click(Button::Left);
    Click(Button::Right);
    expected += "ld:160,100 lu:160,100 rd:160,100 ru:160,100";
    EXPECT_TRUE(WaitUntil(
        [&] { return FilteredLog(t.window, true).find(expected) != std::string::npos; }, 3s))
        << Log(t.window);
}

TEST(Driver, CaptureReadsTheColoursOnScreen) {
    Target t("--color 20C040 --rect 200,150,300,200");
    ASSERT_NE(t.window, nullptr) << t.program.Describe();
    const Rect client = ClientRectOnScreen(t.window);
    ASSERT_EQ(client, (Rect{200, 150, 500, 350}));
    // Drawing reaches the screen a little after the window shows.
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(400, 300) == 0x20C040; }, 3s))
        << ColorText(ScreenPixel(400, 300));

    const Capture shot(client);
    ASSERT_TRUE(shot.Ok());
    EXPECT_EQ(ColorText(shot.Pixel(200, 150)), "#20C040");   // top-left corner
    EXPECT_EQ(ColorText(shot.Pixel(219, 169)), "#20C040");   // just outside the square
    EXPECT_EQ(ColorText(shot.Pixel(220, 170)), "#DF3FBF");   // the square's first pixel
    EXPECT_EQ(ColorText(shot.Pixel(269, 219)), "#DF3FBF");   // and its last
    EXPECT_EQ(ColorText(shot.Pixel(270, 220)), "#20C040");
    EXPECT_EQ(ColorText(shot.Pixel(499, 349)), "#20C040");   // bottom-right corner
    EXPECT_EQ(shot.Pixel(500, 350), 0xFFFFFFFFu);            // outside the region

    const Capture screen = CaptureScreen();
    ASSERT_TRUE(screen.Ok());
    EXPECT_EQ(screen.Region(), ScreenRect());
    EXPECT_EQ(ColorText(screen.Pixel(245, 195)), "#DF3FBF");
}

TEST(Driver, FindsReadsAndDismissesAMessageBox) {
    TempDirectory dir("driver box");
    Program target(TargetPath(), "--message \"Nothing to show\"", dir.Path());
    HWND box = target.WaitForMessageBox(10s);
    ASSERT_NE(box, nullptr) << target.Describe();
    EXPECT_EQ(target.WaitForWindow(0ms), nullptr);  // a message box is no ordinary window
    EXPECT_EQ(WindowText(box), "Driver target");
    EXPECT_EQ(MessageBoxText(box), "Nothing to show");
    EXPECT_TRUE(DismissMessageBox(box));
    EXPECT_EQ(target.WaitForExit(5s), 3u) << target.Describe();
}

TEST(Driver, ReportsTheExitCode) {
    Target t("--exit 7");
    ASSERT_NE(t.window, nullptr) << t.program.Describe();
    ASSERT_TRUE(Activate(t.window));
    TypeText("q");
    EXPECT_EQ(t.program.WaitForExit(5s), 7u) << t.program.Describe();
    EXPECT_NE(t.program.Describe().find("ended with exit code 7"), std::string::npos);
}

TEST(Driver, KillsAHungProgramAndSaysSo) {
    Target t("--hang");
    ASSERT_NE(t.window, nullptr) << t.program.Describe();
    ASSERT_TRUE(Activate(t.window));
    TypeText("x");  // from this character on the target answers nothing
    // Reading a hung window's text gives up instead of blocking.
    EXPECT_TRUE(WaitUntil([&] { return WindowText(t.window).empty(); }, 10s));
    EXPECT_EQ(t.program.WaitForExit(1s), std::nullopt);
    EXPECT_FALSE(t.program.Running());
    EXPECT_NE(t.program.Describe().find("did not end within 1000 ms and was killed"),
              std::string::npos) << t.program.Describe();
}

TEST(Driver, EndsItsProgramWhenDestroyed) {
    DWORD pid = 0;
    {
        Target t("");
        ASSERT_NE(t.window, nullptr) << t.program.Describe();
        pid = t.program.Id();
    }
    win32::ScopedHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    EXPECT_TRUE(!process || WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0);
}

TEST(Driver, ReportsAProgramThatCannotStart) {
    TempDirectory dir("driver missing");
    Program missing(dir.File("no such program.exe"), "");
    EXPECT_FALSE(missing.Started());
    EXPECT_FALSE(missing.Running());
    EXPECT_EQ(missing.WaitForWindow(5s), nullptr);
    EXPECT_EQ(missing.WaitForExit(1s), std::nullopt);
    EXPECT_NE(missing.Describe().find("no such program.exe: could not start"), std::string::npos)
        << missing.Describe();
}
