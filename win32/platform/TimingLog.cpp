// TimingLog: one line per picture, shown or not, written through at once (append only),
// so a benchmark can read it while the show runs or after it was ended.
#include "win32/platform/TimingLog.h"

#include <cstdio>

namespace win32 {

std::unique_ptr<TimingLog> TimingLog::FromEnvironment() {
    std::unique_ptr<AppendLog> log = AppendLog::FromEnvironment("LUMORA_TIMING_LOG");
    return log ? std::unique_ptr<TimingLog>(new TimingLog(std::move(log))) : nullptr;
}

TimingLog::TimingLog(std::unique_ptr<AppendLog> log) : log_(std::move(log)) {}
TimingLog::~TimingLog() = default;

void TimingLog::Picture(double tickToPaintMs, const std::string& how, double decodeMs, const std::string& path,
                        const std::string& colours) {
    char head[128];
    std::snprintf(head, sizeof head, "picture %.1f ms %s decode %.1f ms", tickToPaintMs, how.c_str(), decodeMs);
    log_->WriteLine(head + (colours.empty() ? std::string() : ", " + colours) + ": " + path);
}

}  // namespace win32
