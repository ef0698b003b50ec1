// A diagnostic song player: passes every call to another player and appends one line to
// a log file for each file opened, each play and each play-state change. Lumora uses it
// only when the environment variable LUMORA_LOG names the log file (DiagnosticLogVariable).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/Player.h"
#include "win32/platform/AppendLog.h"

namespace win32 {

// The environment variable that names the diagnostic log (a Windows path).
constexpr const char* DiagnosticLogVariable = "LUMORA_LOG";

// Lines look like
//     1234 ms  SetFileName ok, state 3: C:\Music\song.mp3
//     1234 ms  Play ok, state 3
//     1236 ms  PlayStateChange 6 -> 3
//     1240 ms  PlayStateChange 3 -> 2
//     1900 ms  Stop, state 0
//     2250 ms  PlayStateChange 2 -> 0
//     2260 ms  SetFileName ok, state 3: C:\Music\empty.mp3
//     2262 ms  PlayStateChange 0 -> 3
//     2263 ms  PlayStateChange 3 -> 6 (the file is empty)
// with the milliseconds counted from the player's making; its first line names the
// process. Several players may share one log. An answer that a song could not be opened
// or started (3 to 6 or to 0) carries the reason, as a call that failed at once does.
class LoggingPlayer : public toolkit::Player {
public:
    // Appends to log. Check Ok(): when the log's file could not be opened nothing is
    // logged, and the calls still reach inner. reason, when given, tells why inner's last
    // call failed; it goes in parentheses into the line of a failed call.
    LoggingPlayer(toolkit::Player& inner, std::shared_ptr<AppendLog> log,
                  std::function<std::string()> reason = {});
    ~LoggingPlayer() override;
    LoggingPlayer(const LoggingPlayer&) = delete;
    LoggingPlayer& operator=(const LoggingPlayer&) = delete;

    bool Ok() const;

    int PlayState() override;
    bool SetFileName(const std::string& path) override;
    bool Play() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;

private:
    void Write(const std::string& text);

    std::string Outcome(bool ok) const;

    toolkit::Player& inner_;
    std::function<std::string()> reason_;
    std::shared_ptr<AppendLog> log_;
    unsigned long long start_;  // GetTickCount64 at the making
};

}  // namespace win32
