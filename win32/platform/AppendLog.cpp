// AppendLog: a file opened for appending only (FILE_APPEND_DATA), so every write lands at
// the file's end whoever else writes to it.
#include "win32/platform/AppendLog.h"

#include <windows.h>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

struct AppendLog::File {
    ScopedFile handle;
};

AppendLog::AppendLog(const std::string& path) : file_(std::make_unique<File>()) {
    file_->handle.Reset(CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

AppendLog::~AppendLog() = default;

std::unique_ptr<AppendLog> AppendLog::FromEnvironment(const char* variable) {
    const std::string path = EnvironmentValue(variable);
    if (path.empty()) return nullptr;
    auto log = std::make_unique<AppendLog>(path);
    return log->Ok() ? std::move(log) : nullptr;
}

bool AppendLog::Ok() const { return static_cast<bool>(file_->handle); }

void AppendLog::WriteLine(const std::string& text) {
    if (!file_->handle) return;
    const std::string line = text + "\r\n";
    DWORD written = 0;
    WriteFile(file_->handle.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string EnvironmentValue(const char* variable) {
    const std::wstring name = Widen(variable);
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            return Narrow(value);
        }
        value.assign(n, L'\0');  // too small: n is the size needed, its terminating null included
    }
}

}  // namespace win32
