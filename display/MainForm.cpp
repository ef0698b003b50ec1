// The display window: its load sequence with the one silent fallback, the tick by mode,
// picture display through the fit and centre rules, the song list and the input rules.
#include "display/MainForm.h"

#include "display/CoverForm.h"
#include "display/DateKeeper.h"
#include "display/Duration.h"
#include "display/ShowOrder.h"
#include "toolkit/FileSystem.h"

namespace display {

MainForm::MainForm(ShowHost& host, toolkit::Machine& machine, settings::SettingsStorage& storage)
    : File1(*this, "File1", machine.Files, settings::PicturePattern, host.StartDirectory()),
      PlayList(*this, "PlayList"),
      MP3Playlist(*this, "MP3Playlist"),
      Timer1(*this, "Timer1"),
      HostCheck(*this, "HostCheck", HostCheckInterval, false),
      PictureDeadline(*this, "PictureDeadline", PictureWaitLimit, false),
      Timer2(*this, "Timer2", DiscoverInterval, false),
      StateSave(*this, "StateSave", StateSaveInterval, false),
      DateSteps(*this, "DateSteps", DateStepInterval, false),
      Label1(*this, "Label1"),
      Image1(*this, "Image1", machine.Pictures),
      player_(machine.Players.CreatePlayer()),
      MediaPlayer1(*player_),
      host_(host),
      machine_(machine),
      storage_(storage) {
    Style.BackColor = 0x000000;
    Style.BorderStyle = toolkit::FormStyle::Border::None;
    Style.TitleBar = false;
    Style.Maximized = true;
    Style.ShowInTaskbar = false;

    File1.SetVisible(false);
    PlayList.SetVisible(false);
    MP3Playlist.SetVisible(false);

    // Shown by the run mode, kept hidden in the preview pane.
    Label1.SetVisible(false);
    Label1.SetFont(toolkit::Font{"MS Sans Serif", 9.75f, true});
    Label1.SetForeColor(0xFFFFFF);
    Label1.SetTransparent(true);
    Label1.SetBounds(120, 120, 7455, 255);

    screen_ = std::make_unique<PictureScreen>(*this, Image1, Label1, machine.Pictures, machine.Files);

    File1.OnClick = [this] { File1_Click(); };
    Timer1.OnTick = [this] { Timer1_Timer(); };
    HostCheck.OnTick = [this] { HostCheck_Timer(); };
    PictureDeadline.OnTick = [this] { PictureDeadline_Timer(); };
    Image1.OnPictureArrived = [this] { Image1_PictureArrived(); };
    Timer2.OnTick = [this] { Timer2_Timer(); };
    StateSave.OnTick = [this] { StateSave_Timer(); };
    DateSteps.OnTick = [this] { DateSteps_Timer(); };
    MediaPlayer1.PlayStateChange = [this](int oldState, int newState) { NextSong(oldState, newState); };
}

MainForm::~MainForm() { MediaPlayer1.PlayStateChange = nullptr; }

void MainForm::Form_Load() {
    if (host_.RunMode() != ShowHost::Mode::Preview) host_.EnterSaverMode(*this);
    if (!StartShow()) LoadFallback();
    PrepareNextPicture();
}

bool MainForm::StartShow() {
    const settings::ReadResult read = settings::ReadSettings(storage_, host_.SettingsPath());
    const settings::Settings& s = read.Record;
    const bool listWhole = read.StoppedAt != settings::SettingsField::PictureList;

    const std::optional<PictureMode> mode = settings::ModeOf(s.ModeCode);
    switch (mode.value_or(PictureMode::SingleDirectory)) {
    case PictureMode::SingleDirectory:
        PictureDir = s.Directory;  // empty unless the mode line was "1000"
        break;
    case PictureMode::MultiDirectory:
        ShowMode = PictureMode::MultiDirectory;
        NextDirPending = listWhole;
        break;
    case PictureMode::CustomList:
        if (listWhole) ShowMode = PictureMode::CustomList;
        break;
    case PictureMode::CompleteDrive:
        ShowMode = PictureMode::CompleteDrive;
        break;
    }
    if (mode == PictureMode::MultiDirectory || mode == PictureMode::CustomList)
        for (const std::string& entry : s.PictureList) PlayList.AddItem(entry);
    for (const std::string& song : s.SongList) MP3Playlist.AddItem(song);
    Duration = DurationNumber(s.DurationText);

    if (read.Status != settings::SettingsStatus::Complete) return false;
    TakeChoices(s);
    if (ShowMode == PictureMode::SingleDirectory && !(order_ ? StartOrder() : OpenPictureDirectory())) return false;
    if (!StartNextSong(false)) {
        // The fallback runs without music: a late event of the failed start must not
        // start the next song either.
        musicStopped_ = true;
        return false;
    }
    firstSongPending_ = songPending_;  // decided when the answer comes
    const std::optional<std::int32_t> interval = RoundedInterval(Duration);
    if (!interval || !Timer1.SetInterval(*interval)) return false;
    Timer1.SetEnabled(true);
    return true;
}

void MainForm::LoadFallback() {
    Timer1.SetInterval(FallbackInterval);
    Timer1.SetEnabled(true);
}

bool MainForm::Form_QueryUnload(toolkit::CloseReason reason) { return host_.RefuseClose(*this, reason); }

void MainForm::Form_Unload() {
    if (RunMode()) SaveShowState();
    if (dates_) {
        dates_->Save();  // not in the preview: its keeper leaves the index as it is
        dates_->Stop();
    }
    if (RunMode()) host_.LeaveSaverMode(*this);
}

void MainForm::Form_KeyPress(int) {
    if (RunMode()) EndShow();
}

void MainForm::Form_MouseUp(int) {
    if (RunMode()) EndShow();
}

void MainForm::Form_MouseMove() {
    if (MoveCount < 32767) ++MoveCount;
    if (MoveCount > 5 && RunMode()) EndShow();
}

void MainForm::EndShow(toolkit::CloseReason reason) {
    if (RequestClose(reason)) machine_.Windows.EndProgram();
}

int MainForm::NextIndex(const toolkit::ListBox& list) {
    return list.ListIndex() == list.ListCount() - 1 ? 0 : list.ListIndex() + 1;
}

void MainForm::Timer1_Timer() {
    // The last picture is still on its way: the tick waits for it, so that every picture
    // reaches the screen in its turn.
    if (screen_->PictureOnItsWay()) {
        tickHeld_ = true;
        return;
    }
    if (order_) {
        ShowOrderedPictures();
        PrepareNextPicture();
        return;
    }
    switch (ShowMode) {
    case PictureMode::SingleDirectory:
        NextFile();
        break;
    case PictureMode::MultiDirectory:
        if (NextDirPending) {
            if (PlayList.ListCount() == 0) return;  // no directory to move to
            PlayList.SetListIndex(NextIndex(PlayList));
            File1.SetPath(PlayList.Text());
            NextDirPending = false;
        }
        NextFile();
        break;
    case PictureMode::CustomList:
        if (PlayList.ListCount() == 0) return;
        PlayList.SetListIndex(NextIndex(PlayList));
        ShowPicture(PlayList.Text());
        break;
    case PictureMode::CompleteDrive:
        break;
    }
    PrepareNextPicture();
}

std::string MainForm::NextPicturePath() const {
    switch (ShowMode) {
    case PictureMode::SingleDirectory:
    case PictureMode::MultiDirectory:
        // A change of directory lists the next one first: that picture is not known yet.
        if (ShowMode == PictureMode::MultiDirectory && NextDirPending) return {};
        if (File1.ListCount() == 0) return {};
        return toolkit::JoinPath(File1.Path(), File1.List(NextIndex(File1)));
    case PictureMode::CustomList:
        if (PlayList.ListCount() == 0) return {};
        return PlayList.List(NextIndex(PlayList));
    case PictureMode::CompleteDrive:
        break;
    }
    return {};
}

std::string MainForm::PictureAfterNextPath() const {
    const toolkit::ListBox& list = ShowMode == PictureMode::CustomList ? static_cast<const toolkit::ListBox&>(PlayList)
                                                                        : static_cast<const toolkit::ListBox&>(File1);
    if (NextPicturePath().empty() || ShowMode == PictureMode::CompleteDrive) return {};
    const int next = NextIndex(list);
    // Multi-directory: after the wrap to a directory's first picture comes the next
    // directory's, which is not listed yet.
    if (ShowMode == PictureMode::MultiDirectory && next == 0) return {};
    const int after = next == list.ListCount() - 1 ? 0 : next + 1;
    return ShowMode == PictureMode::CustomList ? PlayList.List(after) : toolkit::JoinPath(File1.Path(), File1.List(after));
}

void MainForm::PrepareNextPicture() {
    // The widgets read ahead by the interval of the show.
    for (std::size_t i = 0; i < ScreenCount(); ++i) ScreenAt(i).SetShowInterval(static_cast<double>(Timer1.Interval()));
    if (order_) {
        // A show by date finds its next picture in a pass over all of them: not between a
        // picture's showing and its paint, but once the picture is there.
        prepareDue_ = order_->ByDate() && screen_->PictureOnItsWay();
        if (!prepareDue_) PrepareOrderedPictures();
        return;
    }
    // Only a running timer brings a next picture.
    if (!Timer1.Running()) {
        screen_->Prepare(Showing{});
        return;
    }
    screen_->Prepare(Showing{NextPicturePath(), {}}, {}, PictureAfterNextPath());
}

void MainForm::NextFile() {
    // An empty list has no entry 0: the selection fails and nothing is shown, but the
    // wrap is noted, so mode 1 moves on to the next directory.
    if (File1.ListIndex() == File1.ListCount() - 1) {
        NextDirPending = true;
        File1.SetListIndex(0);
    } else {
        File1.SetListIndex(File1.ListIndex() + 1);
    }
}

bool MainForm::OpenPictureDirectory() {
    if (!machine_.Files.DirectoryExists(PictureDir)) return false;
    File1.SetPath(PictureDir);
    File1.SetListIndex(0);  // an empty directory shows nothing; the show goes on
    return true;
}

void MainForm::File1_Click() { ShowPicture(toolkit::JoinPath(File1.Path(), File1.Text())); }

void MainForm::ShowPicture(const std::string& path) {
    PictureDeadline.SetEnabled(false);
    if (ShowChoices.Fade) FadeIn(FadeMs);
    if (!screen_->ShowOne(path)) return;  // stays hidden; the caption names the file
    if (Image1.PictureOnItsWay()) PictureDeadline.SetEnabled(true);
}

void MainForm::Image1_PictureArrived() {
    // A picture that cannot be shown, with that choice: the next one takes its turn.
    if (order_ && !searches_.empty()) ScreenPictureArrived(0);
    if (screen_->PictureOnItsWay()) return;  // that one, or the other of two, is on its way
    PictureDeadline.SetEnabled(false);
    if (!tickHeld_) {
        if (prepareDue_) PrepareNextPicture();
        if (stateSaveDue_) SaveShowStateBehind();
        DatesAtRest();
        return;
    }
    tickHeld_ = false;
    Timer1_Timer();
}

void MainForm::PictureDeadline_Timer() {
    // Given up: the caption stays, without a picture, until the next tick; a tick held
    // for the picture is not made up for.
    PictureDeadline.SetEnabled(false);
    tickHeld_ = false;
    if (!searches_.empty()) searches_[0].over = true;  // the search for one to show ends too
    for (toolkit::Image* image : {&Image1, screen_->Second()}) {
        if (!image || !image->PictureOnItsWay()) continue;
        image->GiveUpPicture("too slow");
        image->SetVisible(false);
    }
    if (prepareDue_) PrepareNextPicture();
}

void MainForm::NextSong(int, int) {
    if (musicStopped_) return;
    if (songPending_) {
        const int state = MediaPlayer1.PlayState();
        if (state == toolkit::Player::Playing) {
            songPending_ = firstSongPending_ = false;
            failedInARow_ = 0;
            return;
        }
        if (state != toolkit::Player::Stopped && state != toolkit::Player::Closed) return;
        // The song asked for could not start.
        songPending_ = false;
        if (firstSongPending_) {
            firstSongPending_ = false;
            musicStopped_ = true;
            LoadFallback();
            return;
        }
        if (++failedInARow_ >= MP3Playlist.ListCount()) {
            musicStopped_ = true;
            return;
        }
    }
    if (!StartNextSong(true)) musicStopped_ = true;
}

bool MainForm::StartNextSong(bool skipFailures) {
    // A player that reports a state change from inside its own calls would otherwise
    // move the list on again before this call is done.
    if (inNextSong_) return true;
    const int state = MediaPlayer1.PlayState();
    if (state != toolkit::Player::Stopped && state != toolkit::Player::Closed) return true;
    const int count = MP3Playlist.ListCount();
    if (count == 0) return true;
    inNextSong_ = true;
    bool started = false;
    while (!started) {
        MP3Playlist.SetListIndex(NextIndex(MP3Playlist));
        started = MediaPlayer1.SetFileName(MP3Playlist.Text()) && MediaPlayer1.Play();
        if (!started && (!skipFailures || ++failedInARow_ >= count)) break;
    }
    if (started) {
        // A player that answers later tells in an event whether the song started.
        songPending_ = MediaPlayer1.PlayState() != toolkit::Player::Playing;
        if (!songPending_) failedInARow_ = 0;
    }
    inNextSong_ = false;
    return started;
}

void MainForm::HostCheck_Timer() {
    if (!host_.HostPaneAlive()) EndShow();
}

}  // namespace display
