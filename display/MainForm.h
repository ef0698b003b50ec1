// The display window of Lumora: a black full-screen (or preview-pane) window that steps
// through the pictures of the chosen source, fits and centres each one, plays the song
// list, and ends the show on input in run mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/ShowHost.h"
#include "settings/Settings.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/Machine.h"
#include "toolkit/Player.h"
#include "toolkit/Timer.h"

namespace display {

using settings::PictureMode;

class MainForm : public toolkit::Form {
public:
    // How often the preview checks that its host pane still exists.
    static constexpr std::int64_t HostCheckInterval = 500;
    // The picture interval of the load fallback.
    static constexpr std::int64_t FallbackInterval = 1000;
    // A picture not on the screen this long after it was shown counts as one that cannot
    // be loaded, so that no file holds the show.
    static constexpr std::int64_t PictureWaitLimit = 2000;

    // File1 starts at the directory the process was started in; the window's player comes
    // from the machine's player factory; the settings are read from storage.
    MainForm(ShowHost& host, toolkit::Machine& machine, settings::SettingsStorage& storage);
    ~MainForm() override;

    // State, set by the load sequence and the tick.
    PictureMode ShowMode = PictureMode::SingleDirectory;
    std::string PictureDir;
    std::string Duration;       // the interval's number as text
    bool NextDirPending = false;
    std::int16_t MoveCount = 0; // mouse moves received, stops at 32767

    // Controls; only Label1 and Image1 are ever visible.
    toolkit::FileListBox File1;
    toolkit::ListBox PlayList;
    toolkit::ListBox MP3Playlist;
    toolkit::Timer Timer1;
    toolkit::Timer HostCheck;  // preview only: ends the program when the pane is gone
    toolkit::Timer PictureDeadline;  // runs from a picture's showing until it has arrived
    toolkit::Label Label1;
    toolkit::Image Image1;

private:
    std::unique_ptr<toolkit::Player> player_;

public:
    toolkit::Player& MediaPlayer1;

    // Window events.
    void Form_Load() override;
    bool Form_QueryUnload(toolkit::CloseReason reason) override;
    void Form_Unload() override;
    void Form_KeyPress(int character) override;
    void Form_MouseUp(int button) override;
    void Form_MouseMove() override;
    void Timer1_Timer();
    void File1_Click();
    void HostCheck_Timer();
    void Image1_PictureArrived();
    void PictureDeadline_Timer();

    // Procedures.
    void NextFile();
    // Points File1 at PictureDir and selects its first entry. False when the directory
    // cannot be opened; File1 is then left as it was.
    bool OpenPictureDirectory();
    void ShowPicture(const std::string& path);
    void FitToScreen();
    void CenterPic();
    // The player's play-state-change event: starts the next song when the player is idle.
    // A song that cannot be opened or played is skipped, whether the player says so at
    // once or answers later; when a whole pass over the list fails, the music stops for
    // the rest of the run. The first song failing when the answer comes takes the load
    // fallback's interval, without music, as a failure during the load does.
    void NextSong(int oldState, int newState);
    // Asks the window to close, with the program as the reason unless another is given;
    // ends the program when the close goes ahead.
    void EndShow(toolkit::CloseReason reason = toolkit::CloseReason::Program);

    bool MusicStopped() const { return musicStopped_; }

private:
    // The load sequence after saver mode: takes over the settings, opens the picture
    // directory, starts the music and the timer. False when the fallback must run.
    bool StartShow();
    // Moves MP3Playlist on and starts that song; with skipFailures, tries the songs after
    // it until one starts (or is being started) or a whole pass has failed. False when no
    // song could be started.
    bool StartNextSong(bool skipFailures);
    void LoadFallback();
    static int NextIndex(const toolkit::ListBox& list);
    // The picture the next tick will show, when it can be told without moving the show
    // on: Image1 is told of it, so that it can be decoded ahead.
    std::string NextPicturePath() const;
    void PrepareNextPicture();

    bool RunMode() const { return host_.RunMode() == ShowHost::Mode::Run; }

    ShowHost& host_;
    toolkit::Machine& machine_;
    settings::SettingsStorage& storage_;
    bool musicStopped_ = false;
    bool inNextSong_ = false;
    bool songPending_ = false;       // a song was asked for and the player has not answered
    bool firstSongPending_ = false;  // that song is the load's first
    int failedInARow_ = 0;           // songs that could not start since one last did
    bool tickHeld_ = false;          // a tick came while Image1's picture was on its way
};

}  // namespace display
