// Calls posted from other threads: they run on the thread that made the window, in the
// order posted, with their arguments, never inside Post; calls still queued when it goes
// are dropped.
#include "win32/platform/PostedCalls.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "WindowTesting.h"

namespace {

using Calls = std::vector<std::pair<unsigned, std::uintptr_t>>;

TEST(PostedCalls, RunOnTheirOwnThreadInTheOrderPosted) {
    const DWORD self = GetCurrentThreadId();
    Calls calls;
    std::vector<DWORD> threads;
    win32::PostedCalls posted([&](unsigned call, std::uintptr_t argument) {
        calls.emplace_back(call, argument);
        threads.push_back(GetCurrentThreadId());
    });
    ASSERT_TRUE(posted.Ok());

    std::thread worker([&posted] {
        for (unsigned i = 0; i < 100; ++i) posted.Post(i % 3, std::uintptr_t{1000} + i);
        posted.Post(7, ~std::uintptr_t{0});  // every bit of the argument arrives
    });
    worker.join();
    EXPECT_TRUE(calls.empty()) << "nothing runs before the thread handles its messages";

    ASSERT_TRUE(testpump::PumpUntil([&] { return calls.size() == 101; }));
    for (unsigned i = 0; i < 100; ++i) EXPECT_EQ(calls[i], std::make_pair(i % 3, std::uintptr_t{1000} + i)) << i;
    EXPECT_EQ(calls.back(), std::make_pair(7u, ~std::uintptr_t{0}));
    for (DWORD t : threads) EXPECT_EQ(t, self);
}

TEST(PostedCalls, APostFromItsOwnThreadWaitsForTheMessageLoop) {
    int runs = 0;
    win32::PostedCalls posted([&](unsigned, std::uintptr_t) { ++runs; });
    EXPECT_TRUE(posted.Post(1));
    EXPECT_EQ(runs, 0);
    testpump::Pump();
    EXPECT_EQ(runs, 1);
}

TEST(PostedCalls, CallsStillQueuedAreDroppedWithIt) {
    int runs = 0;
    {
        win32::PostedCalls posted([&](unsigned, std::uintptr_t) { ++runs; });
        EXPECT_TRUE(posted.Post(1));
        EXPECT_TRUE(posted.Post(2));
    }
    win32::PostedCalls other([&](unsigned, std::uintptr_t) { runs += 100; });
    testpump::Pump();
    EXPECT_EQ(runs, 0);
}

}  // namespace
