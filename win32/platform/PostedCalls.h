// A message-only window through which other threads have a function run on the thread
// that made it: a worker posts a call (a number and an argument), and that thread's
// message loop runs the handler with them, in the order they were posted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace win32 {

class PostedCalls {
public:
    using Handler = std::function<void(unsigned call, std::uintptr_t argument)>;

    // Makes the window on the calling thread, whose message loop then runs handler. The
    // handler must not destroy this object.
    explicit PostedCalls(Handler handler);
    // On the same thread. Calls still queued are dropped; every thread that posts must
    // have stopped posting before (end it first).
    ~PostedCalls();
    PostedCalls(const PostedCalls&) = delete;
    PostedCalls& operator=(const PostedCalls&) = delete;

    // False when the window could not be made: nothing can be posted then.
    bool Ok() const;
    // From any thread, never running the handler itself: queues one call of it. False
    // when nothing was queued (no window, or the thread's message queue is full).
    bool Post(unsigned call, std::uintptr_t argument = 0) const;

private:
    struct Window;
    std::unique_ptr<Window> window_;
};

}  // namespace win32
