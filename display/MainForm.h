// The display window of Lumora: a black full-screen (or preview-pane) window that steps
// through the pictures of the chosen source, fits and centres each one, plays the song
// list, and ends the show on input in run mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/PictureScreen.h"
#include "display/ShowHistory.h"
#include "display/ShowHost.h"
#include "display/ShowSource.h"
#include "settings/Choices.h"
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

class CoverForm;
class DateKeeper;
class ShowOrder;

class MainForm : public toolkit::Form {
public:
    // How often the preview checks that its host pane still exists.
    static constexpr std::int64_t HostCheckInterval = 500;
    // The picture interval of the load fallback.
    static constexpr std::int64_t FallbackInterval = 1000;
    // A picture not on the screen this long after it was shown counts as one that cannot
    // be loaded, so that no file holds the show.
    static constexpr std::int64_t PictureWaitLimit = 2000;
    // How long a new picture takes to fade in, with the choice of fading.
    static constexpr int FadeMs = 500;
    // How often a shuffled show reads more of its saved round, or lists a few more of its
    // folders, while it runs.
    static constexpr std::int64_t DiscoverInterval = 10;
    // With Pass Over Broken Pictures: how many pictures one turn of a screen tries before
    // it settles for the one that cannot be shown.
    static constexpr int PassOverLimit = 50;
    // How often a running show with Shuffle or Resume saves its state, so that a crash, a
    // power cut or a kill loses no more of its place and order.
    static constexpr std::int64_t StateSaveInterval = 5 * 60 * 1000;
    // With the dates: how often the keeper takes a step through the source while it finds
    // the pictures (the index is written now and then as the state is, at StateSave).
    static constexpr std::int64_t DateStepInterval = 10;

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
    // The show's choices from the settings file; all off without them.
    settings::Choices ShowChoices;

    // Controls; only Label1 and Image1 are ever visible.
    toolkit::FileListBox File1;
    toolkit::ListBox PlayList;
    toolkit::ListBox MP3Playlist;
    toolkit::Timer Timer1;
    toolkit::Timer HostCheck;  // preview only: ends the program when the pane is gone
    toolkit::Timer PictureDeadline;  // runs from a picture's showing until it has arrived
    toolkit::Timer Timer2;     // a shuffled show: reads its saved round and lists its folders between pictures
    toolkit::Timer StateSave;  // saves the state (Shuffle or Resume) and the dates' index now and then
    toolkit::Timer DateSteps;  // the dates: the keeper's steps through the source
    toolkit::Label Label1;
    toolkit::Image Image1;

private:
    std::unique_ptr<toolkit::Player> player_;

public:
    toolkit::Player& MediaPlayer1;

    // What shows the pictures: Image1 with Label1, and a second pair of them for two
    // portraits side by side.
    PictureScreen& Screen() { return *screen_; }
    // The machine's files, for the covers' screens.
    toolkit::FileSystem& Files() { return machine_.Files; }

    // Window events.
    void Form_Load() override;
    bool Form_QueryUnload(toolkit::CloseReason reason) override;
    void Form_Unload() override;
    void Form_KeyPress(int character) override;
    // With Keys Step Through, in the run mode: Right shows the next picture at once, Left
    // the one before (up to ShowHistory::Kept back), Space holds the show and its music
    // and lets them go on. Other keys are not taken.
    bool Form_KeyDown(int key, int shift) override;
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
    // Caption, load, the fit rule and the centre rule (PictureScreen::ShowOne).
    void ShowPicture(const std::string& path);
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

    // With the choice of every monitor in run mode: the other monitors' windows show
    // pictures too, each the next of the same source.
    bool ShowsEveryMonitor() const;
    // A cover that shows pictures takes its turn after this window and the covers added
    // before it; in single-directory mode it shows its first picture now.
    void AddScreen(CoverForm& cover);
    // Where the show's state is kept: "Lumora.state" beside the settings file; empty when
    // there is no settings file to keep it beside.
    std::string StatePath() const;
    // What the show knows of its pictures' dates; null without the dates' choices.
    DateKeeper* Dates() { return dates_.get(); }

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
    // The one after it, as far as it can be told the same way; empty when not.
    std::string PictureAfterNextPath() const;
    void PrepareNextPicture();

    bool RunMode() const { return host_.RunMode() == ShowHost::Mode::Run; }

    // The choices (display/ShowChoices.cpp): taken from the settings' later lines; with
    // any that changes the order or the turns, the show goes by a ShowOrder from then on.
    void TakeChoices(const settings::Settings& s);
    // Single-directory mode in order: its first picture, as OpenPictureDirectory shows it.
    bool StartOrder();
    // A tick in order: the next turn on this window, then on each cover (or, after a step
    // back, the turn that followed).
    void ShowOrderedPictures();
    void PrepareOrderedPictures();
    void Timer2_Timer();
    // Saves the state between pictures, in the background: when no picture is on its way
    // to the screen, else once it has arrived.
    void StateSave_Timer();
    // With Shuffle or Resume in run mode, where there is a settings file to keep it beside.
    bool SavesShowState() const;
    // Saves the state when the show ends; failures are silent.
    void SaveShowState();
    // Saves it while the show runs: the storage writes it off the window thread.
    void SaveShowStateBehind();
    // The dates (display/ShowDates.cpp): the keeper made for the caption of the name and
    // date, By Date Taken or On This Day; its steps, the captions refreshed as dates come,
    // and the index written when the show ends, now and then between pictures (with the
    // state's saves) while it runs, and once it is full.
    void TakeDates(const ShowSource& source);
    void DateSteps_Timer();
    void IndexCame();
    void SaveFilledIndex();
    void DatesAtRest();
    void RefreshCaptions();

    // The screens of the show in order: this window's, then each cover's that shows pictures.
    std::size_t ScreenCount() const { return 1 + covers_.size(); }
    PictureScreen& ScreenAt(std::size_t i);
    // A screen's turn: the next picture of the order (two portraits side by side where the
    // screen pairs them), passing over those that cannot be shown with that choice.
    Showing ShowNextOn(std::size_t i);
    // Goes on with a screen's search for a picture that can be shown, from the next one.
    Showing SearchOn(std::size_t i);
    // A picture of a screen has arrived, or has been found undecodable: with Pass Over
    // Broken Pictures, the next one takes the turn.
    void ScreenPictureArrived(std::size_t i);
    // A screen's turn starts: on this window the deadline from now; and before each picture
    // it shows, the fade.
    void BeginTurn(std::size_t i);
    void BeginShowing(std::size_t i);
    void ArmDeadline(std::size_t i);
    // A turn from the history, on every screen as it was.
    void ShowTurn(const Turn& turn);
    // The keys: the next turn now, the turn before, holding and going on.
    void StepForward();
    void StepBack();
    void AfterStep();
    void TogglePause();

    ShowHost& host_;
    toolkit::Machine& machine_;
    settings::SettingsStorage& storage_;
    bool musicStopped_ = false;
    bool inNextSong_ = false;
    bool songPending_ = false;       // a song was asked for and the player has not answered
    bool firstSongPending_ = false;  // that song is the load's first
    int failedInARow_ = 0;           // songs that could not start since one last did
    bool tickHeld_ = false;          // a tick came while Image1's picture was on its way
    bool prepareDue_ = false;        // the next picture is told once Image1's has arrived
    bool stateSaveDue_ = false;      // a save waits for Image1's picture to arrive
    std::unique_ptr<DateKeeper> dates_;  // before the order, which goes first
    bool dateSaveDue_ = false;
    bool filledSaved_ = false;
    bool turnWaits_ = false;  // the turns wait for the index (On This Day)
    bool turnDue_ = false;    // and one is due when it comes
    int waitedSteps_ = 0;
    std::unique_ptr<ShowOrder> order_;
    std::vector<CoverForm*> covers_;  // the covers that show pictures, in their turn
    std::unique_ptr<PictureScreen> screen_;
    // A screen's search for a picture that can be shown, within one turn.
    struct Search {
        int tries = 0;
        std::vector<std::string> tried;
        bool over = true;  // no search goes on: a failure stays on the screen
    };
    std::vector<Search> searches_;  // by screen
    std::unique_ptr<ShowHistory> history_;  // with Keys Step Through
    bool paused_ = false;
};

}  // namespace display
