// The busy cursor: the wait cursor comes only once the outermost scope is a fifth of a
// second old, only over a window of the thread, and goes when that scope ends.
#include <gtest/gtest.h>

#include <windows.h>

#include "WindowTesting.h"
#include "win32/platform/BusyCursor.h"
#include "win32/platform/Scoped.h"

namespace {

class BusyCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BusyCursorTest";
        RegisterClassW(&wc);
        window_.Reset(CreateWindowExW(WS_EX_TOPMOST, L"BusyCursorTest", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200,
                                      200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(window_);
        PointAt(200, 200);
        SetCursor(arrow_);
    }
    void PointAt(int x, int y) {
        SetCursorPos(x, y);
        testpump::PumpFor(50);
    }
    // As a loop of a long piece of work reports it.
    static void Work() {
        for (int i = 0; i < 200; ++i) win32::BusyCursor::Progress();
    }

    win32::ScopedWindow window_;
    const HCURSOR arrow_ = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR wait_ = LoadCursorW(nullptr, IDC_WAIT);
};

TEST_F(BusyCursorTest, ShowsAfterAFifthOfASecondAndGoesWithTheOutermostScope) {
    {
        win32::BusyCursor work;
        Work();
        EXPECT_EQ(GetCursor(), arrow_) << "too early";
        {
            win32::BusyCursor inner;  // a scope inside counts from the outermost one
            Sleep(win32::BusyCursor::ShowAfterMs + 50);
            Work();
            EXPECT_EQ(GetCursor(), wait_);
        }
        EXPECT_EQ(GetCursor(), wait_) << "an inner scope ended";
    }
    EXPECT_EQ(GetCursor(), arrow_);

    // Short work shows nothing, however often it reports.
    for (int round = 0; round < 3; ++round) {
        win32::BusyCursor work;
        Work();
    }
    EXPECT_EQ(GetCursor(), arrow_);
    Work();  // outside any scope
    EXPECT_EQ(GetCursor(), arrow_);
}

TEST_F(BusyCursorTest, LeavesTheCursorAloneOverOtherWindows) {
    PointAt(20, 20);  // the desktop
    win32::BusyCursor work;
    Sleep(win32::BusyCursor::ShowAfterMs + 50);
    Work();
    EXPECT_EQ(GetCursor(), arrow_);
}

}  // namespace
