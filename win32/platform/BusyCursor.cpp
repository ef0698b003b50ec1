// The wait cursor over long work of the window thread, shown only while the pointer is
// over one of the thread's own windows (the cursor is shared with every other program).
#include "win32/platform/BusyCursor.h"

#include <windows.h>

namespace win32 {

namespace {

struct State {
    int depth = 0;
    unsigned long long start = 0;
    unsigned long long looked = 0;  // when the pointer was last looked at
    unsigned calls = 0;
    bool shown = false;
    HCURSOR previous = nullptr;
};

thread_local State state;
BusyCursor::Clock clock = nullptr;

unsigned long long Now() { return clock ? clock() : GetTickCount64(); }

// How often a long piece of work looks for the pointer, once it is long enough to show it.
constexpr unsigned long long LookEveryMs = 30;

bool PointerOverOwnWindow() {
    POINT p;
    if (!GetCursorPos(&p)) return false;
    HWND under = WindowFromPoint(p);
    return under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId();
}

}  // namespace

BusyCursor::BusyCursor() {
    if (state.depth++ == 0) {
        state.start = Now();
        state.looked = 0;
        state.calls = 0;
        state.shown = false;
    }
}

BusyCursor::~BusyCursor() {
    if (--state.depth > 0 || !state.shown) return;
    state.shown = false;
    // The cursor the pointer had; the next pointer move sets the right one anyway.
    SetCursor(state.previous);
}

void BusyCursor::UseClock(Clock c) { clock = c; }

void BusyCursor::Progress() {
    // The clock is read every 64th call: a loop step costs a counter.
    if (state.depth == 0 || state.shown || (state.calls++ & 63) != 0) return;
    const unsigned long long now = Now();
    // Where the pointer is takes the window server a few calls: looked at once in a while.
    if (now - state.start < ShowAfterMs || now - state.looked < LookEveryMs) return;
    state.looked = now;
    if (!PointerOverOwnWindow()) return;
    state.shown = true;
    state.previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

}  // namespace win32
