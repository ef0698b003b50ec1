// The song player of the programs: asks the wave output's thread to open, check, decode
// and play one MP3 file at a time, and reports its answers and play-state changes on the
// window thread.
#pragma once

#include <memory>
#include <string>

#include "toolkit/Player.h"
#include "win32/platform/PostedCalls.h"

namespace win32 {

class WaveOutput;

// Create, use and destroy it on the window thread: the output thread's answers reach it
// as posted calls, run by that thread's message loop. It is cheap to make (the output
// thread starts with the first file given), and several can play at once, each on its
// own thread. No call waits for the output thread.
//
// States: 6 (closed) while no file is open, 3 (waiting) from SetFileName or Play until
// the answer comes, 0 (stopped) once a file is open or when its song has finished, 2
// while it plays, 1 while it is held.
//
// Events: every change is raised from the message loop, never inside SetFileName, Play
// or Stop, so a handler that calls them cannot recurse. The changes the calls make are
// raised once, from a posted message after the call returns, from the state the listener
// last saw to the state at that moment (SetFileName and Play together: to 3). The answer
// then raises the change from 3 to 2 (playing), to 6 (the file holds no song that
// decodes, or cannot be read) or to 0 (it cannot play); the end of a song (its last
// buffer played) raises 2 to 0.
//
// Without an audio device every Play is answered with 0. When the device is lost while a
// song plays, the song stops as if it had ended, and Play fails from then on.
//
// A handler may call SetFileName and Play, but must not destroy the player.
class Mp3Player : public toolkit::Player {
public:
    Mp3Player();
    ~Mp3Player() override;
    Mp3Player(const Mp3Player&) = delete;
    Mp3Player& operator=(const Mp3Player&) = delete;

    int PlayState() override { return state_; }
    // Stops and closes the open song, then asks for path to be opened. False only when
    // the player cannot ask (it has no window for the answers).
    bool SetFileName(const std::string& path) override;
    // Asks for the song given last to play from its start; true at once while it already
    // plays. False when no song is open or being opened, or the device was lost.
    bool Play() override;
    // Ends the song that plays or is about to; it stays open (state 0), to play again from
    // its start.
    void Stop() override;
    // Holds the song that plays (state 1) and lets it go on (state 2 again).
    void Pause() override;
    void Resume() override;

    // Why the last SetFileName or Play failed, at once or in its answer; empty after a
    // success.
    const std::string& LastError() const { return lastError_; }

private:
    struct Mailbox;

    void Close();
    void SchedulePending();
    void RaisePending();
    void OnCall(unsigned call);
    void OnAnswer(unsigned song, int outcome, const std::string& error);

    std::shared_ptr<Mailbox> mailbox_;    // the answers, with their reasons
    PostedCalls calls_;                   // goes after output_, whose thread posts to it
    std::unique_ptr<WaveOutput> output_;  // made with the first file given
    unsigned song_ = 0;                   // the number of the last file given to output_
    bool opening_ = false;                // its open is not answered yet
    bool playAsked_ = false;              // a Play is not answered yet
    bool deviceLost_ = false;
    int state_ = Closed;
    int reported_ = Closed;  // the state the listener last saw
    bool postPending_ = false;
    int inCall_ = 0;  // inside SetFileName or Play
    std::string lastError_;
};

}  // namespace win32
