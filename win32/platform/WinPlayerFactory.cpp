#include "win32/platform/WinPlayerFactory.h"

#include "win32/platform/LoggingPlayer.h"
#include "win32/platform/Mp3Player.h"

namespace win32 {

namespace {

// A logging player that owns the player it logs.
struct OwnedPlayer {
    std::unique_ptr<toolkit::Player> inner;
};

class LoggedPlayer : private OwnedPlayer, public LoggingPlayer {
public:
    // The log gives the reason of each failed call.
    LoggedPlayer(std::unique_ptr<Mp3Player> player, std::shared_ptr<AppendLog> log)
        : OwnedPlayer{std::move(player)},
          LoggingPlayer(*inner, std::move(log), [p = static_cast<Mp3Player*>(inner.get())] { return p->LastError(); }) {}
};

}  // namespace

std::unique_ptr<toolkit::Player> WinPlayerFactory::CreatePlayer() {
    auto player = std::make_unique<Mp3Player>();
    if (!log_) return player;
    return std::make_unique<LoggedPlayer>(std::move(player), log_);
}

}  // namespace win32
