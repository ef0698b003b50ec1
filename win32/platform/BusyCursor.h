// The busy cursor for work that holds the window thread: a scope marks the work (the
// handling of one message, a listing, the filling of a list; scopes nest and the outermost
// counts), and the loops inside it report progress. Once the work has gone on for a fifth
// of a second the wait cursor shows over the thread's windows, until the outermost scope
// ends. Window thread only.
#pragma once

namespace win32 {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // From inside a long loop: shows the wait cursor when the outermost scope began at
    // least a fifth of a second ago. Costs a counter most of the time.
    static void Progress();

    static constexpr unsigned long long ShowAfterMs = 200;

    // The clock the scopes are timed by, in milliseconds: GetTickCount64 unless a test
    // gives a clock of its own (null puts it back).
    using Clock = unsigned long long (*)();
    static void UseClock(Clock clock);
};

}  // namespace win32
