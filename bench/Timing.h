// Timing for the benchmark commands: one run of a piece of work, or several with the
// fastest and the median printed.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double TimeOnce(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return Milliseconds(Clock::now() - start);
}

// Runs work several times and prints the fastest and the median run after the label,
// padded to labelWidth.
inline void Time(const char* label, int runs, const std::function<void()>& work, int labelWidth = 44) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(TimeOnce(work));
    std::sort(times.begin(), times.end());
    std::printf("  %-*s best %9.1f ms  median %9.1f ms  (%d runs)\n", labelWidth, label, times.front(),
                times[times.size() / 2], runs);
}

}  // namespace bench
