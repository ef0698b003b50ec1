// The players of the windows: each window that plays songs gets one of its own. With
// LUMORA_LOG set, each is wrapped in the diagnostic log.
#pragma once

#include <string>

#include "toolkit/Player.h"

namespace win32 {

class WinPlayerFactory : public toolkit::PlayerFactory {
public:
    // logPath: the diagnostic log every player writes to, or empty for none.
    explicit WinPlayerFactory(std::string logPath) : logPath_(std::move(logPath)) {}
    std::unique_ptr<toolkit::Player> CreatePlayer() override;

private:
    std::string logPath_;
};

}  // namespace win32
