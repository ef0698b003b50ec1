// TimingLog: one line per painted picture, written through at once (append only), so a
// benchmark can read it while the show runs or after it was ended.
#include "win32/platform/TimingLog.h"

#include <windows.h>

#include <cstdio>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

struct TimingLog::File {
    ScopedFile handle;
};

std::unique_ptr<TimingLog> TimingLog::FromEnvironment() {
    wchar_t value[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(L"LUMORA_TIMING_LOG", value, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return nullptr;
    auto file = std::make_unique<File>();
    file->handle.Reset(CreateFileW(value, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file->handle) return nullptr;
    return std::unique_ptr<TimingLog>(new TimingLog(std::move(file)));
}

TimingLog::TimingLog(std::unique_ptr<File> file) : file_(std::move(file)) {}
TimingLog::~TimingLog() = default;

void TimingLog::Picture(double tickToPaintMs, const std::string& how, double decodeMs, const std::string& path) {
    char head[128];
    std::snprintf(head, sizeof head, "picture %.1f ms %s decode %.1f ms: ", tickToPaintMs, how.c_str(), decodeMs);
    const std::string line = head + path + "\r\n";
    DWORD written = 0;
    WriteFile(file_->handle.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace win32
