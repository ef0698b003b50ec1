// The players of the windows: each window that plays songs gets one of its own. With
// LUMORA_LOG set, each is wrapped in the diagnostic log.
#pragma once

#include <memory>

#include "toolkit/Player.h"
#include "win32/platform/AppendLog.h"

namespace win32 {

class WinPlayerFactory : public toolkit::PlayerFactory {
public:
    // log: the diagnostic log every player writes to, or null for none.
    explicit WinPlayerFactory(std::shared_ptr<AppendLog> log) : log_(std::move(log)) {}
    std::unique_ptr<toolkit::Player> CreatePlayer() override;

private:
    std::shared_ptr<AppendLog> log_;
};

}  // namespace win32
