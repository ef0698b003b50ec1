// Drowsel as a user sees it: nine generated pictures of distinct colours and sizes beside
// the program, told apart on screen by their colour, with their placement checked to the
// pixel; the pointer and the keyboard driven as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Driver.h"
#include "support/PictureWriter.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kBackground = 0x000080;
constexpr int kBackgroundLabel = 0;  // what Label() calls the bare window
constexpr int kUnknown = -1;         // anything else: the screen before the window, a fault
constexpr int kLarge = 5;            // the picture larger than the screen

// Picture n is kColours[n - 1]; none is near black, white or the background, so the
// screen before the window appears is never taken for one of them. JPEG keeps a solid
// colour to within a few steps.
constexpr std::uint32_t kColours[9] = {0xE00000, 0x00C000, 0xF0F000, 0x00E0E0, 0xE000E0,
                                       0xFF8000, 0x8000FF, 0xFFC0C0, 0x808080};
// The large picture's other quadrants (its top-left one is its colour above).
constexpr std::uint32_t kLargeTopRight = 0x00FF80, kLargeBottomLeft = 0x000000,
                        kLargeBottomRight = 0xFF80C0;

struct Size {
    int width, height;
};

// Sizes, odd ones among them; all fit a 800x600 screen but the large one.
Size PictureSize(int n) {
    static const Size small[9] = {{200, 150}, {320, 240}, {97, 301}, {640, 480}, {0, 0},
                                  {500, 121}, {151, 500}, {333, 333}, {64, 64}};
    if (n != kLarge) return small[n - 1];
    // Wider and taller than the screen, in another shape, so that a picture scaled down
    // to fit would leave bands of background; halves on 16-pixel JPEG block bounds.
    const Rect s = ScreenRect();
    auto up32 = [](int v) { return (v + 31) / 32 * 32; };
    return {up32(s.Width() + 288), up32(s.Height() + 64)};
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

// The point whose colour names the picture: inside every picture as the centre rule
// places it, in the large one's top-left quadrant.
POINT Probe() {
    const Rect s = ScreenRect();
    return {(s.left + s.right) / 2 - 20, (s.top + s.bottom) / 2 - 20};
}

// 1 to 9 for a picture, 0 for the bare window, -1 for anything else.
int Label(const Capture& shot) {
    const POINT p = Probe();
    const std::uint32_t px = shot.Pixel(p.x, p.y);
    if (px == kBackground) return kBackgroundLabel;
    for (int n = 1; n <= 9; ++n)
        if (Near(px, kColours[n - 1])) return n;
    return kUnknown;
}

std::string Sequence(const std::vector<int>& labels) {
    std::string text;
    for (int l : labels) text += (text.empty() ? "" : " ") + std::to_string(l);
    return text;
}

// Where the centre rule puts a picture of the given size: half of what the window's
// outer size leaves over, in the window's client coordinates.
Rect ExpectedPlace(HWND window, Size size) {
    const Rect outer = WindowRect(window), client = ClientRectOnScreen(window);
    const int left = client.left + static_cast<int>(std::lround((outer.Width() - size.width) / 2.0));
    const int top = client.top + static_cast<int>(std::lround((outer.Height() - size.height) / 2.0));
    return {left, top, left + size.width, top + size.height};
}

// Empty when picture n shows exactly where the centre rule puts it, at its own size;
// otherwise what is wrong.
std::string PlacementFault(const Capture& shot, HWND window, int n) {
    const Size size = PictureSize(n);
    const Rect r = ExpectedPlace(window, size);
    std::string fault;
    auto expect = [&](int x, int y, std::uint32_t rgb, bool exact, const char* what) {
        const std::uint32_t px = shot.Pixel(x, y);
        if (exact ? px != rgb : !Near(px, rgb))
            fault += std::string(what) + " (" + std::to_string(x) + "," + std::to_string(y) +
                     ") is " + ColorText(px) + " not " + ColorText(rgb) + "; ";
    };
    if (n == kLarge) {
        // Centred and cut off on all sides: the quadrants meet where the rule puts the
        // picture's middle, and they cover the window to its edges.
        const Rect client = ClientRectOnScreen(window);
        const int mx = r.left + size.width / 2, my = r.top + size.height / 2;
        expect(mx - 4, my - 4, kColours[kLarge - 1], false, "top-left quadrant");
        expect(mx + 4, my - 4, kLargeTopRight, false, "top-right quadrant");
        expect(mx - 4, my + 4, kLargeBottomLeft, false, "bottom-left quadrant");
        expect(mx + 4, my + 4, kLargeBottomRight, false, "bottom-right quadrant");
        expect(client.left + 2, client.top + 2, kColours[kLarge - 1], false, "window's top-left");
        expect(client.right - 3, client.top + 2, kLargeTopRight, false, "window's top-right");
        expect(client.left + 2, client.bottom - 3, kLargeBottomLeft, false, "window's bottom-left");
        expect(client.right - 3, client.bottom - 3, kLargeBottomRight, false, "window's bottom-right");
        return fault;
    }
    // Each edge: its own last pixel is the picture, the next one out the background.
    const std::uint32_t rgb = kColours[n - 1];
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    expect(r.left, cy, rgb, false, "left edge");
    expect(r.left - 1, cy, kBackground, true, "left of it");
    expect(r.right - 1, cy, rgb, false, "right edge");
    expect(r.right, cy, kBackground, true, "right of it");
    expect(cx, r.top, rgb, false, "top edge");
    expect(cx, r.top - 1, kBackground, true, "above it");
    expect(cx, r.bottom - 1, rgb, false, "bottom edge");
    expect(cx, r.bottom, kBackground, true, "below it");
    return fault;
}

bool WritePicture(const std::string& path, int n) {
    const Size s = PictureSize(n);
    if (n == kLarge)
        return testsupport::WritePixels(path, testsupport::PictureType::Jpeg, s.width, s.height,
                                        testsupport::Quadrants(s.width, s.height, kColours[n - 1],
                                                               kLargeTopRight, kLargeBottomLeft,
                                                               kLargeBottomRight));
    return testsupport::WriteSolid(path, testsupport::PictureType::Jpeg, s.width, s.height,
                                   kColours[n - 1]);
}

// A move over the picture on screen, whichever it is: each call aims at another point
// near the screen's middle than the call before, and than where the pointer is read to
// be, so every call is a real move. (The position read back may still be the one
// before the last move sent, so it alone cannot pick a new point.)
void MovePointer() {
    static int k = 0;
    const POINT probe = Probe();
    const POINT now = CursorPosition();
    POINT p;
    do {
        ++k;
        p = {probe.x + (k % 5) * 10, probe.y + 10 + (k % 3) * 10};
    } while (p.x == now.x && p.y == now.y);
    MoveMouse(p.x, p.y);
}

class DrowselShow : public ::testing::Test {
protected:
    TempDirectory dir{"drowsel-show"};
    std::unique_ptr<Program> program;
    HWND window = nullptr;

    std::string File(int n) const { return dir.File(std::to_string(n) + ".jpg"); }

    // Writes pictures 1 to 9 but those in skip.
    ::testing::AssertionResult WritePictures(const std::vector<int>& skip = {}) {
        if (!dir.Ok()) return ::testing::AssertionFailure() << "no temporary directory";
        for (int n = 1; n <= 9; ++n) {
            if (std::find(skip.begin(), skip.end(), n) != skip.end()) continue;
            if (!WritePicture(File(n), n))
                return ::testing::AssertionFailure() << "cannot write " << File(n);
        }
        return ::testing::AssertionSuccess();
    }

    // Starts a copy of Drowsel.scr from the pictures' directory and waits for its window.
    ::testing::AssertionResult Start(const std::string& arguments) {
        const std::string scr = CopyInto(DrowselPath(), dir.Path());
        if (scr.empty()) return ::testing::AssertionFailure() << "cannot copy " << DrowselPath();
        program = std::make_unique<Program>(scr, arguments, dir.Path());
        if (!program->Started()) return ::testing::AssertionFailure() << program->Describe();
        window = program->WaitForWindow(15s);
        if (!window) return ::testing::AssertionFailure() << "no window: " << program->Describe();
        return ::testing::AssertionSuccess();
    }

    // Samples the screen a few times a second until done(labels) holds, the program
    // ends or bound passes. Returns what was seen, each run of equal labels once; the
    // screen before the window first painted is left out.
    std::vector<int> Watch(const std::function<bool(const std::vector<int>&)>& done,
                           Millis bound,
                           const std::function<void(const Capture&, int)>& look = nullptr) {
        std::vector<int> seen;
        WaitUntil(
            [&] {
                const Capture shot = CaptureScreen();
                const int label = Label(shot);
                if (!program->Running()) return true;
                if (label == kUnknown && seen.empty()) return false;
                if (look) look(shot, label);
                if (seen.empty() || seen.back() != label) seen.push_back(label);
                if (done(seen)) return true;
                std::this_thread::sleep_for(100ms);
                return false;
            },
            bound);
        return seen;
    }

    // Waits until picture n is on screen; false when the program ended first or the
    // sequence went wrong (anything but the background or a picture).
    bool WaitForPicture(int n) {
        const std::vector<int> seen = Watch(
            [n](const std::vector<int>& s) { return s.back() == n || s.back() == kUnknown; }, 15s);
        return program->Running() && !seen.empty() && seen.back() == n;
    }

    // One real move of the pointer, over the picture, ends the program cleanly.
    void ExpectAMoveEndsIt() {
        ASSERT_TRUE(program->Running()) << program->Describe();
        MovePointer();
        const auto code = program->WaitForExit(10s);
        ASSERT_TRUE(code.has_value()) << program->Describe();
        EXPECT_EQ(*code, 0u);
    }
};

TEST_F(DrowselShow, ShowsTwoToNineThenOneAndTwoAgainEachCentredAtItsOwnSize) {
    ASSERT_TRUE(WritePictures());
    ASSERT_TRUE(Start("/c"));  // the configure switch runs the same show

    const std::vector<int> expected{2, 3, 4, 5, 6, 7, 8, 9, 1, 2};
    int placed[10] = {};
    std::string faults[10];
    std::vector<int> seen = Watch(
        [&](const std::vector<int>& s) {
            // Before the first picture the bare window may show for a moment.
            const size_t skip = s.front() == kBackgroundLabel ? 1 : 0;
            const size_t n = s.size() - skip;
            if (n == 0) return false;
            if (s.back() != expected[std::min(n, expected.size()) - 1]) return true;
            return n >= expected.size();
        },
        30s,
        [&](const Capture& shot, int label) {
            if (label < 1) return;
            const std::string fault = PlacementFault(shot, window, label);
            if (fault.empty()) ++placed[label];
            else faults[label] = fault;
        });
    if (!seen.empty() && seen.front() == kBackgroundLabel) seen.erase(seen.begin());
    EXPECT_EQ(Sequence(seen), Sequence(expected)) << program->Describe();
    for (int n = 1; n <= 9; ++n)
        EXPECT_GT(placed[n], 0) << "picture " << n << " was never where the centre rule puts it: "
                                << faults[n];
    ExpectAMoveEndsIt();
}

TEST_F(DrowselShow, IgnoresMovesInTheGracePeriodAndKeysAndClicksThenAMoveEndsIt) {
    ASSERT_TRUE(WritePictures());
    ASSERT_TRUE(Start("/p 12345"));  // the preview switch too: a full-screen show

    // Moves while the first picture is still up, inside the grace period of twelve
    // 100 ms ticks: the first picture goes at the tenth. The show is held still while
    // the test looks and moves; a move waiting is taken before any tick.
    int early = 0;
    for (int i = 0; i < 4; ++i) {
        Frozen frozen(*program);
        ASSERT_TRUE(frozen.Ok()) << "cannot hold the show still";
        const int label = Label(CaptureScreen());
        if (label != kUnknown && label != kBackgroundLabel && label != 2) break;
        MovePointer();
        ++early;
    }
    ASSERT_GE(early, 2) << "the show was past its first picture before two moves were sent";
    ASSERT_TRUE(WaitForPicture(4)) << "a move in the grace period ended it? " << program->Describe();

    ASSERT_TRUE(Activate(window)) << "keys would not reach the show";
    TypeText("a Z");
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
    Click(Button::Left);
    Click(Button::Right);
    Click(Button::Middle);
    ASSERT_TRUE(WaitForPicture(6)) << "a key or a click ended it? " << program->Describe();
    ExpectAMoveEndsIt();
}

TEST_F(DrowselShow, MissingOrUnloadablePicturesShowTheBackgroundAndTheShowStepsOn) {
    ASSERT_TRUE(WritePictures({2, 3, 4}));  // 2 stays missing
    ASSERT_TRUE(testsupport::WriteBytes(File(3), "not a picture"));
    ASSERT_TRUE(testsupport::WriteOversizedHeader(File(4), testsupport::PictureType::Jpeg));
    ASSERT_TRUE(Start(""));

    std::string stray;
    const std::vector<int> seen = Watch(
        [](const std::vector<int>& s) { return s.size() >= 2; }, 15s,
        [&](const Capture& shot, int label) {
            if (label != kBackgroundLabel) return;
            const Rect c = ClientRectOnScreen(window);
            for (POINT p : {POINT{c.left + 2, c.top + 2}, POINT{c.right - 3, c.bottom - 3},
                            POINT{(c.left + c.right) / 2, (c.top + c.bottom) / 2}})
                if (shot.Pixel(p.x, p.y) != kBackground) stray = ColorText(shot.Pixel(p.x, p.y));
        });
    EXPECT_EQ(Sequence(seen), "0 5") << program->Describe();
    EXPECT_EQ(stray, "") << "something besides the background showed for a missing picture";
    ExpectAMoveEndsIt();
}

}  // namespace
