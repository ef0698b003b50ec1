// LoggingPlayer: a pass-through player that appends what the show asks of the real
// player, and the state changes it reports, to a log file.
#include "win32/platform/LoggingPlayer.h"

#include <windows.h>

#include <cstdio>

namespace win32 {

LoggingPlayer::LoggingPlayer(toolkit::Player& inner, std::shared_ptr<AppendLog> log,
                             std::function<std::string()> reason)
    : inner_(inner), reason_(std::move(reason)), log_(std::move(log)), start_(GetTickCount64()) {
    Write("log of process " + std::to_string(GetCurrentProcessId()));
    // Takes over inner's listener slot, so listeners must be set on this object; replacing inner's
    // handler would end both the logging and the forwarding.
    inner_.PlayStateChange = [this](int oldState, int newState) {
        std::string line = "PlayStateChange " + std::to_string(oldState) + " -> " + std::to_string(newState);
        // A Stop during the wait can cause the same change without a failure, so an empty reason
        // adds no parentheses.
        if (oldState == Waiting && (newState == Stopped || newState == Closed)) {
            const std::string why = reason_ ? reason_() : std::string();
            if (!why.empty()) line += " (" + why + ")";
        }
        // Logged before forwarding, since the handler may call SetFileName or Play, whose lines
        // would otherwise precede the change that led to them.
        Write(line);
        if (PlayStateChange) PlayStateChange(oldState, newState);
    };
}

// The handler captures this, so it must not outlive the object; inner must still exist here.
LoggingPlayer::~LoggingPlayer() { inner_.PlayStateChange = nullptr; }

bool LoggingPlayer::Ok() const { return log_ && log_->Ok(); }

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
    // The reason and state are read after inner's call returns, so they describe its result.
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

void LoggingPlayer::Pause() {
    inner_.Pause();
    Write("Pause, state " + std::to_string(inner_.PlayState()));
}

void LoggingPlayer::Resume() {
    inner_.Resume();
    Write("Resume, state " + std::to_string(inner_.PlayState()));
}

void LoggingPlayer::Write(const std::string& text) {
    // Covers a null log too, as Ok() tests the pointer first.
    if (!Ok()) return;
    char stamp[32];
    // Pads to eight columns; even a 20-digit count takes 26 bytes with its nul, within the 32.
    std::snprintf(stamp, sizeof stamp, "%8llu ms  ", static_cast<unsigned long long>(GetTickCount64() - start_));
    log_->WriteLine(stamp + text);
}

}  // namespace win32
