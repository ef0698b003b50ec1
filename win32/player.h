// The song player of the programs: plays one MP3 file at a time through MCI's
// "mpegvideo" device and reports play-state changes on the window thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/Player.h"

namespace win32 {

// Create, use and destroy it on the window thread: MCI's notifications reach a
// message-only window of the player's own, handled by that thread's message loop.
//
// States: 6 (closed) while no file is open, 0 (stopped) once a file is open or when
// its song has finished, 2 while it plays.
//
// Events: the end of a song (MCI's notification) raises PlayStateChange(2, 0) from the
// message loop. Changes that SetFileName and Play make are never raised inside those
// calls, so a handler that calls them cannot recurse: they are raised once, from a
// posted message after the call returns, from the state the listener last saw to the
// state at that moment. A change undone before then (0 -> 6 -> 0 when one song
// replaces another that had ended) is not raised; SetFileName followed by a successful
// Play is seen as one change to 2.
//
// A handler may call SetFileName and Play, but must not destroy the player.
class MciPlayer : public toolkit::Player {
public:
    MciPlayer();
    ~MciPlayer() override;
    MciPlayer(const MciPlayer&) = delete;
    MciPlayer& operator=(const MciPlayer&) = delete;

    int PlayState() override { return state_; }
    // Closes the open song, then opens path. False (and state 6) when MCI cannot open
    // it: missing, empty or not a playable file, or no audio device.
    bool SetFileName(const std::string& path) override;
    // Plays the open song from its start; true at once while it already plays.
    bool Play() override;
    // Stops the song that plays; it stays open, and the change to 0 is raised afterwards.
    void Stop() override;

    // The MCI error code of the last failed call, 0 after a success.
    std::uint32_t LastError() const { return lastError_; }
    // The alias this player's device is opened under.
    const std::string& Alias() const { return alias_; }

private:
    struct Window;
    friend struct Window;

    bool Open(const std::string& path);
    void Close();
    bool Send(const std::wstring& command, bool notify = false);
    void SchedulePending();
    void RaisePending();
    void OnNotify(std::uintptr_t flag, std::intptr_t device);

    std::unique_ptr<Window> window_;
    std::string alias_;
    bool open_ = false;
    std::uint32_t deviceId_ = 0;  // MCI's id of the open device, 0 when unknown
    int state_ = Closed;
    int reported_ = Closed;   // the state the listener last saw
    bool postPending_ = false;
    int inCall_ = 0;          // inside SetFileName or Play
    int fencesPending_ = 0;   // reports of closed songs may still be queued
    std::uint32_t lastError_ = 0;
};

}  // namespace win32
