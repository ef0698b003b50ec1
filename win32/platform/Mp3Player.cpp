// Mp3Player: the window-thread side of the song player. It hands requests to the output
// thread (WaveOutput), which opens and plays the songs, and turns that thread's answers
// and its own calls' changes into play-state-change events.
#include "win32/platform/Mp3Player.h"

#include <deque>
#include <mutex>

#include "win32/platform/WaveOutput.h"

namespace win32 {

namespace {

// The calls the player posts to itself.
enum Call : unsigned {
    kRaise,   // raise the change the last call made
    kAnswer,  // from the output thread: answers wait in the mailbox
};

struct Answer {
    unsigned song;
    WaveOutput::Outcome outcome;
    std::string error;
};

}  // namespace

// Answers from the output thread, with the reasons that a posted call cannot carry.
struct Mp3Player::Mailbox {
    std::mutex mutex;
    std::deque<Answer> answers;
};

Mp3Player::Mp3Player()
    : mailbox_(std::make_shared<Mailbox>()), calls_([this](unsigned call, std::uintptr_t) { OnCall(call); }) {}

Mp3Player::~Mp3Player() {
    output_.reset();  // its thread posts nothing more
}

void Mp3Player::OnCall(unsigned call) {
    if (call == kRaise) {
        postPending_ = false;
        // Inside a call the call itself posts again when it returns.
        if (inCall_ == 0) RaisePending();
        return;
    }
    for (;;) {
        Answer a;
        {
            std::lock_guard<std::mutex> lock(mailbox_->mutex);
            if (mailbox_->answers.empty()) return;
            a = std::move(mailbox_->answers.front());
            mailbox_->answers.pop_front();
        }
        OnAnswer(a.song, static_cast<int>(a.outcome), a.error);
    }
}

void Mp3Player::Close() {
    if (output_ && (state_ == Playing || state_ == Paused || playAsked_)) output_->Stop();
    opening_ = playAsked_ = false;
    state_ = Closed;
}

bool Mp3Player::SetFileName(const std::string& path) {
    ++inCall_;
    Close();
    bool ok = false;
    if (!calls_.Ok()) {
        lastError_ = "the player has no window for its reports";
    } else {
        if (!output_) {
            output_ = std::make_unique<WaveOutput>(
                [this, mailbox = mailbox_](unsigned song, WaveOutput::Outcome outcome, const std::string& error) {
                    {
                        std::lock_guard<std::mutex> lock(mailbox->mutex);
                        mailbox->answers.push_back({song, outcome, error});
                    }
                    calls_.Post(kAnswer);
                });
        }
        output_->Open(++song_, path);
        opening_ = true;
        state_ = Waiting;
        lastError_.clear();
        ok = true;
    }
    --inCall_;
    SchedulePending();
    return ok;
}

bool Mp3Player::Play() {
    if (state_ == Playing || playAsked_) {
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
    output_->Play(song_);
    playAsked_ = true;
    state_ = Waiting;
    lastError_.clear();
    --inCall_;
    SchedulePending();
    return true;
}

void Mp3Player::Stop() {
    if (state_ != Playing && state_ != Paused && !playAsked_) return;
    ++inCall_;
    // The output thread drops the song unreported; an answer or report about it that is
    // on its way is stale, since nothing is asked of it any more.
    output_->Stop();
    playAsked_ = false;
    state_ = opening_ ? Waiting : Stopped;
    --inCall_;
    SchedulePending();
}

void Mp3Player::Pause() {
    if (state_ != Playing) return;
    output_->Hold(true);
    state_ = Paused;
    SchedulePending();
}

void Mp3Player::Resume() {
    if (state_ != Paused) return;
    output_->Hold(false);
    state_ = Playing;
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

void Mp3Player::OnAnswer(unsigned song, int outcome, const std::string& error) {
    // A change of an earlier call still waiting to be raised comes first.
    if (inCall_ == 0 && postPending_) {
        postPending_ = false;
        RaisePending();
    }
    // Answers about songs replaced since are stale.
    if (song != song_) return;
    using Outcome = WaveOutput::Outcome;
    switch (static_cast<Outcome>(outcome)) {
    case Outcome::Opened:
        opening_ = false;
        if (!playAsked_) state_ = Stopped;
        break;
    case Outcome::OpenFailed:
        opening_ = playAsked_ = false;
        state_ = Closed;
        lastError_ = error;
        break;
    case Outcome::Started:
        if (!playAsked_) return;
        playAsked_ = false;
        state_ = Playing;
        break;
    case Outcome::StartFailed:
        if (!playAsked_) return;
        playAsked_ = false;
        state_ = Stopped;
        lastError_ = error;
        break;
    case Outcome::Ended:
    case Outcome::DeviceLost:
        if (state_ != Playing && state_ != Paused) return;
        if (static_cast<Outcome>(outcome) == Outcome::DeviceLost) deviceLost_ = true;
        state_ = Stopped;
        break;
    }
    if (inCall_ == 0) {
        RaisePending();
    } else {
        SchedulePending();
    }
}

}  // namespace win32
