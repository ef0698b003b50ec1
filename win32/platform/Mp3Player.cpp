// Mp3Player: the window-thread side of the song player. It opens songs (Mp3Decoder),
// hands them to the output thread (WaveOutput) to play, and turns that thread's posted
// reports and its own calls' changes into play-state-change events.
#include "win32/platform/Mp3Player.h"

#include "media/Mp3Decoder.h"
#include "win32/platform/WaveOutput.h"
#include "win32/platform/WinFileSource.h"

namespace win32 {

namespace {

// The song's file through the decoder; null with the reason when either refuses it.
std::unique_ptr<Mp3Decoder> OpenSong(const std::string& path, std::string& error) {
    std::unique_ptr<media::ByteSource> source = OpenFileSource(path, &error);
    return source ? Mp3Decoder::Open(std::move(source), error) : nullptr;
}

// The calls the player posts to itself.
enum Call : unsigned {
    kRaise,       // raise the change the last call made
    kSongEnded,   // from the output thread: the song numbered by the argument has ended
    kDeviceLost,  // from the output thread: that song has lost its device
};

}  // namespace

Mp3Player::Mp3Player() : calls_([this](unsigned call, std::uintptr_t song) { OnCall(call, song); }) {}

Mp3Player::~Mp3Player() {
    output_.reset();  // ends the output thread before the calls it posts go
}

void Mp3Player::OnCall(unsigned call, std::uintptr_t song) {
    if (call == kRaise) {
        postPending_ = false;
        // Inside a call the call itself posts again when it returns.
        if (inCall_ == 0) RaisePending();
        return;
    }
    OnReport(static_cast<unsigned>(song), call == kDeviceLost);
}

void Mp3Player::Close() {
    if (state_ == Playing && output_) output_->Stop();
    decoder_.reset();
    path_.clear();
    state_ = Closed;
}

bool Mp3Player::SetFileName(const std::string& path) {
    ++inCall_;
    Close();
    if (!calls_.Ok()) {
        lastError_ = "the player has no window for its reports";
    } else if ((decoder_ = OpenSong(path, lastError_))) {
        path_ = path;
        state_ = Stopped;
        lastError_.clear();
    }
    const bool ok = state_ == Stopped;
    --inCall_;
    SchedulePending();
    return ok;
}

bool Mp3Player::Play() {
    if (state_ == Playing) {
        lastError_.clear();
        return true;
    }
    if (state_ == Closed) {
        lastError_ = "no song is open";
        return false;
    }
    if (deviceLost_) {
        lastError_ = "the audio device was lost";
        return false;
    }
    ++inCall_;
    // A song that has been played is opened again, to play from its start.
    if (!decoder_) decoder_ = OpenSong(path_, lastError_);
    bool ok = false;
    if (decoder_) {
        if (!output_) {
            output_ = std::make_unique<WaveOutput>([this](unsigned song, WaveOutput::Outcome outcome) {
                calls_.Post(outcome == WaveOutput::Outcome::DeviceLost ? kDeviceLost : kSongEnded, song);
            });
        }
        ok = output_->Play(std::move(decoder_), ++song_, lastError_);
    }
    if (ok) {
        state_ = Playing;
        lastError_.clear();
    }
    --inCall_;
    SchedulePending();
    return ok;
}

void Mp3Player::Stop() {
    if (state_ != Playing) return;
    ++inCall_;
    // The output thread drops the song unreported; a report it sent before is stale,
    // since the state is no longer "playing".
    output_->Stop();
    state_ = Stopped;
    --inCall_;
    SchedulePending();
}

void Mp3Player::SchedulePending() {
    if (postPending_ || state_ == reported_) return;
    if (calls_.Post(kRaise)) postPending_ = true;
}

void Mp3Player::RaisePending() {
    if (state_ == reported_) return;
    const int old = reported_;
    reported_ = state_;
    if (PlayStateChange) PlayStateChange(old, reported_);
}

void Mp3Player::OnReport(unsigned song, bool deviceLost) {
    // A change of an earlier call still waiting to be raised comes first.
    if (inCall_ == 0 && postPending_) {
        postPending_ = false;
        RaisePending();
    }
    // Reports of songs stopped or replaced since are stale.
    if (song != song_ || state_ != Playing) return;
    if (deviceLost) deviceLost_ = true;
    state_ = Stopped;
    if (inCall_ == 0) {
        RaisePending();
    } else {
        SchedulePending();
    }
}

}  // namespace win32
