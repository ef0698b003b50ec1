// A window's own song player as a control of its layout: the small face the user sees,
// a button in the Tab order that is pressed by a click, Space or Enter, showing whether
// a song plays, and the player, made by the machine's player factory, that plays what it
// is given.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Control.h"
#include "Player.h"

namespace toolkit {

class MediaPlayer : public Control {
public:
    MediaPlayer(Form& owner, std::string name, PlayerFactory& players, Container* parent = nullptr)
        : Control(owner, std::move(name), ControlKind::MediaPlayer, parent),
          player_(players.CreatePlayer()) {
        // The face shows each change of the play state.
        player_->PlayStateChange = [this](int, int) { Changed(Change::Look); };
    }
    ~MediaPlayer() override { player_->PlayStateChange = nullptr; }

    int PlayState() { return player_->PlayState(); }
    // A song plays, or has been asked to and the answer is to come.
    bool Playing() {
        const int state = player_->PlayState();
        return state == Player::Playing || state == Player::Waiting;
    }
    // Opens the file, closing the one before; false when it cannot be opened.
    bool SetFileName(const std::string& path) { return player_->SetFileName(path); }
    bool Play() {
        const bool ok = player_->Play();
        Changed(Change::Look);
        return ok;
    }
    void Stop() {
        player_->Stop();
        Changed(Change::Look);
    }

    // From the binding: the face was pressed.
    void Click() {
        if (OnClick) OnClick();
    }
    std::function<void()> OnClick;

private:
    std::unique_ptr<Player> player_;
};

}  // namespace toolkit
