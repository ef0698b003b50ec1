// The song player the windows drive: play state, file name, play, and an event
// raised whenever the play state changes (in particular when a song has finished).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace toolkit {

class Player {
public:
    enum State { Stopped = 0, Paused = 1, Playing = 2, Waiting = 3, Closed = 6 };

    virtual ~Player() = default;
    // 0 stopped, 6 closed; a player with no file reads 6 or 0; a finished song reads 0.
    // A player that opens and starts songs away from the window thread reads 3 while an
    // answer is to come.
    virtual int PlayState() = 0;
    // Opens the file, closing the one before. False when it cannot be opened. A player
    // that answers later returns true and raises the change to 0 (opened) or 6 (cannot be
    // opened) when the answer comes.
    virtual bool SetFileName(const std::string& path) = 0;
    // Starts playback of the opened file. False when it cannot start. A player that
    // answers later returns true unless nothing was given to it, and raises the change to
    // 2 (playing), 0 (cannot start) or 6 (the file could not be opened).
    virtual bool Play() = 0;
    // Ends playback; the file stays open (state 0). Nothing happens when nothing plays.
    virtual void Stop() = 0;
    // Holds the song that plays where it is (state 1), and lets it go on from there (state
    // 2 again). Nothing happens when no song plays, or none is held. A player that cannot
    // hold a song does nothing.
    virtual void Pause() {}
    virtual void Resume() {}

    // Raised on the window thread with the old and the new state.
    std::function<void(int oldState, int newState)> PlayStateChange;
};

// Makes the players of the windows: each window that plays songs has one of its own.
class PlayerFactory {
public:
    virtual ~PlayerFactory() = default;
    virtual std::unique_ptr<Player> CreatePlayer() = 0;
};

}  // namespace toolkit
