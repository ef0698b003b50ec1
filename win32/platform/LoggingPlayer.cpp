// LoggingPlayer: a pass-through player that appends what the show asks of the real
// player, and the state changes it reports, to a log file.
#include "win32/platform/LoggingPlayer.h"

#include <windows.h>

#include <cstdio>

#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

std::string DiagnosticLogPath() {
    std::wstring value(MAX_PATH, L'\0');
    DWORD n = GetEnvironmentVariableW(L"LUMORA_LOG", value.data(), static_cast<DWORD>(value.size()));
    if (n >= value.size()) {  // too small: n is the size needed
        value.assign(n, L'\0');
        n = GetEnvironmentVariableW(L"LUMORA_LOG", value.data(), static_cast<DWORD>(value.size()));
    }
    if (n == 0 || n >= value.size()) return {};
    value.resize(n);
    return Narrow(value);
}

struct LoggingPlayer::LogFile {
    ScopedFile file;
    ULONGLONG start = GetTickCount64();
};

LoggingPlayer::LoggingPlayer(toolkit::Player& inner, const std::string& logPath,
                             std::function<std::string()> reason)
    : inner_(inner), reason_(std::move(reason)), log_(std::make_unique<LogFile>()) {
    // Appending only: every write goes to the file's end, even with another writer. Others
    // may read, append to or remove the file while it is open.
    log_->file.Reset(CreateFileW(Widen(logPath).c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    Write("log of process " + std::to_string(GetCurrentProcessId()));
    inner_.PlayStateChange = [this](int oldState, int newState) {
        Write("PlayStateChange " + std::to_string(oldState) + " -> " + std::to_string(newState));
        if (PlayStateChange) PlayStateChange(oldState, newState);
    };
}

LoggingPlayer::~LoggingPlayer() { inner_.PlayStateChange = nullptr; }

bool LoggingPlayer::Ok() const { return static_cast<bool>(log_->file); }

int LoggingPlayer::PlayState() { return inner_.PlayState(); }

// "ok", "failed", or "failed (reason)". The path comes last on its line, so a reason
// stands before it.
std::string LoggingPlayer::Outcome(bool ok) const {
    if (ok) return "ok";
    const std::string why = reason_ ? reason_() : std::string();
    return why.empty() ? "failed" : "failed (" + why + ")";
}

bool LoggingPlayer::SetFileName(const std::string& path) {
    const bool ok = inner_.SetFileName(path);
    Write("SetFileName " + Outcome(ok) + ", state " + std::to_string(inner_.PlayState()) + ": " + path);
    return ok;
}

bool LoggingPlayer::Play() {
    const bool ok = inner_.Play();
    Write("Play " + Outcome(ok) + ", state " + std::to_string(inner_.PlayState()));
    return ok;
}

void LoggingPlayer::Stop() {
    inner_.Stop();
    Write("Stop, state " + std::to_string(inner_.PlayState()));
}

void LoggingPlayer::Write(const std::string& text) {
    if (!log_->file) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8llu ms  ",
                  static_cast<unsigned long long>(GetTickCount64() - log_->start));
    // One WriteFile per line, no buffer of our own: each line is in the file as soon as
    // this returns, and lines of two writers never interleave.
    const std::string line = stamp + text + "\r\n";
    DWORD written = 0;
    WriteFile(log_->file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace win32
