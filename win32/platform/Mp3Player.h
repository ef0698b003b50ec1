// The song player of the programs: decodes one MP3 file at a time with libmpg123, plays
// it through the wave output on a thread of its own, and reports play-state changes on
// the window thread.
#pragma once

#include <memory>
#include <string>

#include "toolkit/Player.h"
#include "win32/platform/PostedCalls.h"

namespace media {
class Mp3Decoder;
}

namespace win32 {

using media::Mp3Decoder;
class WaveOutput;

// Create, use and destroy it on the window thread: the output thread's reports reach it
// as posted calls, run by that thread's message loop. It is cheap to make (the output
// thread starts with the first song played), and several can play at once, each on its
// own thread.
//
// States: 6 (closed) while no file is open, 0 (stopped) once a file is open or when
// its song has finished, 2 while it plays.
//
// Events: the end of a song (its last buffer played) raises PlayStateChange(2, 0) from
// the message loop. Changes that SetFileName, Play and Stop make are never raised inside
// those calls, so a handler that calls them cannot recurse: they are raised once, from a
// posted message after the call returns, from the state the listener last saw to the
// state at that moment. A change undone before then (0 -> 6 -> 0 when one song
// replaces another that had ended) is not raised; SetFileName followed by a successful
// Play is seen as one change to 2.
//
// Without an audio device every Play fails. When the device is lost while a song plays,
// the song stops as if it had ended, and Play fails from then on.
//
// A handler may call SetFileName and Play, but must not destroy the player.
class Mp3Player : public toolkit::Player {
public:
    Mp3Player();
    ~Mp3Player() override;
    Mp3Player(const Mp3Player&) = delete;
    Mp3Player& operator=(const Mp3Player&) = delete;

    int PlayState() override { return state_; }
    // Stops and closes the open song, then opens path. False (and state 6) when it holds
    // no MPEG audio: missing, empty, another kind of file, a first frame that does not
    // decode.
    bool SetFileName(const std::string& path) override;
    // Plays the open song from its start; true at once while it already plays. False
    // when no song is open or the audio device cannot play it.
    bool Play() override;
    // Ends the song that plays; it stays open (state 0), to play again from its start.
    void Stop() override;

    // Why the last SetFileName or Play failed; empty after a success.
    const std::string& LastError() const { return lastError_; }

private:
    void Close();
    void SchedulePending();
    void RaisePending();
    void OnCall(unsigned call, std::uintptr_t song);
    void OnReport(unsigned song, bool deviceLost);

    PostedCalls calls_;                    // goes after output_, whose thread posts to it
    std::unique_ptr<WaveOutput> output_;   // made with the first song played
    std::unique_ptr<Mp3Decoder> decoder_;  // the open song, until it is handed to output_
    std::string path_;                     // of the open song, to play it again
    unsigned song_ = 0;                    // the number of the last song handed to output_
    bool deviceLost_ = false;
    int state_ = Closed;
    int reported_ = Closed;  // the state the listener last saw
    bool postPending_ = false;
    int inCall_ = 0;  // inside SetFileName or Play
    std::string lastError_;
};

}  // namespace win32
