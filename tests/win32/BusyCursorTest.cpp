// The busy cursor: the wait cursor comes only once the outermost scope is a fifth of a
// second old, only over a window of the thread, and goes when that scope ends. The time
// is a clock of the test's, moved by hand.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>

#include "WindowTesting.h"
#include "win32/platform/BusyCursor.h"
#include "win32/platform/Scoped.h"

namespace {

unsigned long long now = 0;

class BusyCursorTest : public ::testing::Test {
protected:
    void SetUp() override { win32::BusyCursor::UseClock([] { return now; }); }
    void TearDown() override { win32::BusyCursor::UseClock(nullptr); }

    // Runs body on a thread of its own with a window of that thread under the pointer:
    // the busy cursor's scopes and the cursor set are the thread's, so nothing another
    // test left on the main thread reaches them.
    static void OnItsOwnThread(const std::function<void()>& body) {
        std::thread([&] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"BusyCursorTest";
            RegisterClassW(&wc);
            win32::ScopedWindow window(CreateWindowExW(WS_EX_TOPMOST, L"BusyCursorTest", L"", WS_POPUP | WS_VISIBLE,
                                                       100, 100, 200, 200, nullptr, nullptr, GetModuleHandleW(nullptr),
                                                       nullptr));
            ASSERT_TRUE(window);
            PointAt(200, 200);
            // Another test's window may still be over the pointer for a moment.
            ASSERT_TRUE(testpump::PumpUntil([&] {
                POINT p{200, 200};
                return WindowFromPoint(p) == window.Get();
            }));
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            body();
        }).join();
    }
    static void PointAt(int x, int y) {
        SetCursorPos(x, y);
        ASSERT_TRUE(testpump::PumpUntil([&] {
            POINT p{};
            return GetCursorPos(&p) && p.x == x && p.y == y;
        }));
    }
    // As a loop of a long piece of work reports it.
    static void Work() {
        for (int i = 0; i < 200; ++i) win32::BusyCursor::Progress();
    }

    const HCURSOR wait_ = LoadCursorW(nullptr, IDC_WAIT);
};

TEST_F(BusyCursorTest, ShowsAfterAFifthOfASecondAndGoesWithTheOutermostScope) {
    OnItsOwnThread([&] {
        constexpr unsigned long long kAfter = win32::BusyCursor::ShowAfterMs;
        // The cursor the thread had: the one the end of the work gives back.
        const HCURSOR before = GetCursor();
        ASSERT_NE(before, wait_);
        {
            win32::BusyCursor work;
            Work();
            now += kAfter - 1;
            Work();
            EXPECT_EQ(GetCursor(), before) << "too early";
            {
                win32::BusyCursor inner;  // a scope inside counts from the outermost one
                now += 1;
                Work();
                EXPECT_EQ(GetCursor(), wait_);
            }
            EXPECT_EQ(GetCursor(), wait_) << "an inner scope ended";
        }
        EXPECT_EQ(GetCursor(), before);

        // Short work shows nothing, however often it reports.
        for (int round = 0; round < 3; ++round) {
            win32::BusyCursor work;
            Work();
            now += kAfter - 1;
            Work();
        }
        EXPECT_EQ(GetCursor(), before);
        Work();  // outside any scope
        EXPECT_EQ(GetCursor(), before);
    });
}

TEST_F(BusyCursorTest, LeavesTheCursorAloneOverOtherWindows) {
    OnItsOwnThread([&] {
        PointAt(20, 20);  // the desktop
        const HCURSOR before = GetCursor();
        win32::BusyCursor work;
        now += win32::BusyCursor::ShowAfterMs;
        Work();
        EXPECT_EQ(GetCursor(), before);
        EXPECT_NE(GetCursor(), wait_);
    });
}

}  // namespace
