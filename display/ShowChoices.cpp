// The display window's choices: the picture types its folders take, the order a show
// with Shuffle, Resume or Subfolders goes by, the turns of its screens (pictures passed
// over, two portraits side by side, the other monitors' pictures, the steps of the keys)
// and the state saved when the show ends. With every choice off none of this changes the
// show.
#include <algorithm>
#include <chrono>

#include "display/CoverForm.h"
#include "display/MainForm.h"
#include "display/ShowOrder.h"
#include "settings/ShowState.h"
#include "toolkit/FileSystem.h"

namespace display {

namespace {

// Each show's own: the clock at its start, mixed with where the window lives.
std::uint64_t RandomSeed(const void* window) {
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return now ^ (reinterpret_cast<std::uintptr_t>(window) * 0x9E3779B97F4A7C15ull);
}

// Whether first and the picture after it (told ahead only when needed) go side by side
// on screen: two portraits, on a screen that pairs them; never a picture with itself (a
// list of one). Their sizes are what the screen's widgets have read off the window
// thread: one not known yet is shown alone.
bool Pairs(PictureScreen& screen, const std::string& first, ShowOrder& order, std::size_t ahead) {
    if (!screen.PairsHere() || first.empty() || !screen.Portrait(first)) return false;
    const std::string after = order.Peek(ahead);
    return after != first && screen.Portrait(after);
}

}  // namespace

std::string MainForm::StatePath() const { return settings::StatePathBeside(host_.SettingsPath()); }

void MainForm::TakeChoices(const settings::Settings& s) {
    ShowChoices = settings::ReadChoices(s.LaterLines);
    const std::string patterns = settings::PicturePatterns(settings::PicturePattern, ShowChoices);
    if (patterns != File1.Pattern()) File1.SetPattern(patterns);
    screen_->TakeChoices(ShowChoices, RunMode());
    if (screen_->Second()) screen_->Second()->OnPictureArrived = [this] { Image1_PictureArrived(); };
    // The sizes that decide a pair come off the window thread: the next turn is told
    // again once they have (by date, once the picture shown has arrived).
    screen_->OnSizeReadAhead = [this] {
        if (order_) PrepareNextPicture();
    };

    bool otherMonitor = false;
    if (ShowChoices.EveryMonitor && RunMode())
        for (const toolkit::Monitor& monitor : machine_.Windows.Monitors()) otherMonitor |= !monitor.Primary;
    const settings::Choices& c = ShowChoices;
    ShowSource source{ShowMode, PictureDir, PlayList.Items(), patterns, c.Subfolders, c.Shuffle, c.Resume};
    source.ByDate = c.ByDate;
    source.ThisDay = c.OnThisDay;
    TakeDates(source);
    // These go by turns of the order: which picture comes, which are passed over, which
    // are paired, which were shown before; and the orders by date.
    const bool turns = c.PassOverBroken || c.PortraitPairs || (c.StepKeys && RunMode());
    const bool dated = dates_ && (c.ByDate || c.OnThisDay);
    if (!(c.Shuffle || c.Resume || c.Subfolders || otherMonitor || turns || dated) ||
        ShowMode == PictureMode::CompleteDrive)
        return;
    searches_.assign(1, Search{});
    if (c.StepKeys && RunMode()) history_ = std::make_unique<ShowHistory>();

    // Where the last show stood is read at once; a shuffled round it saved, a part at a
    // time as the show goes.
    std::unique_ptr<settings::ShowStateReader> state;
    const std::string statePath = StatePath();
    if ((c.Shuffle || c.Resume || dated) && !statePath.empty()) state = settings::OpenShowState(storage_, statePath);
    order_ = std::make_unique<ShowOrder>(machine_.Files, std::move(source), std::move(state), RandomSeed(this),
                                         machine_.Diagnostics, dates_.get());
    // A shuffled show reads the rest of its saved round and lists its folders in the
    // background, so that the round holds all of it soon.
    if (c.Shuffle) Timer2.SetEnabled(true);
    if (SavesShowState()) StateSave.SetEnabled(true);
}

bool MainForm::StartOrder() {
    // As OpenPictureDirectory: a directory that is gone takes the load fallback, which then
    // runs the show as it runs without choices.
    if (!machine_.Files.DirectoryExists(PictureDir)) {
        order_.reset();
        history_.reset();
        Timer2.SetEnabled(false);
        StateSave.SetEnabled(false);
        return false;
    }
    if (turnWaits_) {
        turnDue_ = true;  // the first turn comes with the index
        return true;
    }
    const Showing first = ShowNextOn(0);
    if (history_) history_->Add(Turn{first});
    return true;
}

bool MainForm::ShowsEveryMonitor() const { return order_ && ShowChoices.EveryMonitor && RunMode(); }

PictureScreen& MainForm::ScreenAt(std::size_t i) { return i == 0 ? *screen_ : *covers_[i - 1]->Screen; }

void MainForm::AddScreen(CoverForm& cover) {
    covers_.push_back(&cover);
    searches_.resize(ScreenCount());
    const std::size_t i = covers_.size();
    cover.Screen->TakeChoices(ShowChoices, true);
    cover.Screen->OnSizeReadAhead = screen_->OnSizeReadAhead;
    cover.Screen->SetDates(dates_.get());
    for (toolkit::Image* image : {cover.Image1.get(), cover.Screen->Second()})
        if (image) image->OnPictureArrived = [this, i] { ScreenPictureArrived(i); };
    // Single-directory mode shows its first picture while loading; the others with the first tick.
    if (ShowMode == PictureMode::SingleDirectory && order_ && !turnWaits_) {
        const Showing first = ShowNextOn(i);
        if (history_) history_->Correct(i, first);
    }
    PrepareNextPicture();
}

void MainForm::BeginTurn(std::size_t i) {
    // The deadline runs from a turn's start, over every picture tried in it.
    if (i == 0) PictureDeadline.SetEnabled(false);
}

void MainForm::BeginShowing(std::size_t i) {
    if (ShowChoices.Fade) ScreenAt(i).Window().FadeIn(FadeMs);
}

void MainForm::ArmDeadline(std::size_t i) {
    if (i == 0 && screen_->PictureOnItsWay() && !PictureDeadline.Enabled()) PictureDeadline.SetEnabled(true);
}

Showing MainForm::ShowNextOn(std::size_t i) {
    Search& search = searches_[i];
    search = Search{};
    search.over = !ShowChoices.PassOverBroken;
    BeginTurn(i);
    return SearchOn(i);
}

Showing MainForm::SearchOn(std::size_t i) {
    PictureScreen& screen = ScreenAt(i);
    Search& search = searches_[i];
    for (;;) {
        const std::optional<std::string> first = order_->Next();
        if (!first) return {};  // none this time: the screen stays as it is
        // The order has come round to a picture tried in this turn: none can be shown.
        if (!search.over && std::find(search.tried.begin(), search.tried.end(), *first) != search.tried.end()) {
            search.over = true;
            return screen.Shown();
        }
        if (!search.over) search.tried.push_back(*first);
        Showing showing{*first, {}};
        if (Pairs(screen, *first, *order_, 0)) showing.second = order_->Next().value_or(std::string());
        BeginShowing(i);
        const bool shown = screen.Show(showing);
        ArmDeadline(i);
        if (shown || search.over) return showing;
        if (++search.tries >= PassOverLimit) {
            search.over = true;  // the black screen with its caption, until the next turn
            return showing;
        }
    }
}

void MainForm::ScreenPictureArrived(std::size_t i) {
    PictureScreen& screen = ScreenAt(i);
    Search& search = searches_[i];
    auto failed = [](toolkit::Image* image) { return image && !image->HasPicture() && !image->FailedPath().empty(); };
    if (search.over || !(failed(&screen.First()) || failed(screen.Second()))) return;
    const Showing shown = screen.Shown();
    Showing now;
    if (++search.tries >= PassOverLimit) {
        search.over = true;
        return;
    }
    if (!shown.second.empty() && !(failed(&screen.First()) && failed(screen.Second()))) {
        // One of two cannot be shown: the other alone, over the whole screen.
        now = Showing{failed(&screen.First()) ? shown.second : shown.first, {}};
        BeginShowing(i);
        if (!screen.Show(now)) now = SearchOn(i);
        ArmDeadline(i);
    } else {
        now = SearchOn(i);
    }
    if (history_) history_->Correct(i, now);
}

void MainForm::ShowOrderedPictures() {
    if (turnWaits_) {
        turnDue_ = true;
        return;
    }
    if (history_ && history_->CanGoForward()) {
        ShowTurn(history_->Forward());
        return;
    }
    Turn turn;
    for (std::size_t i = 0; i < ScreenCount(); ++i) turn.push_back(ShowNextOn(i));
    if (history_) history_->Add(std::move(turn));
}

void MainForm::ShowTurn(const Turn& turn) {
    for (std::size_t i = 0; i < ScreenCount() && i < turn.size(); ++i) {
        if (turn[i].first.empty()) continue;
        searches_[i] = Search{};  // shown as it was, passed over or not
        BeginTurn(i);
        BeginShowing(i);
        ScreenAt(i).Show(turn[i]);
        ArmDeadline(i);
    }
}

void MainForm::PrepareOrderedPictures() {
    if (turnWaits_) return;  // nothing is told ahead before the index is there
    // Only a running (or held) timer brings a next turn; each screen's pictures follow
    // those of the screens before it.
    const bool running = Timer1.Running() || paused_;
    const Turn* replay = history_ ? history_->Following() : nullptr;
    // The pictures after next are known while every screen shows one a turn: each
    // screen's comes a turn of them later.
    bool single = !replay;
    for (std::size_t i = 0; i < ScreenCount(); ++i) single = single && !ScreenAt(i).PairsHere();
    std::size_t ahead = 0;
    for (std::size_t i = 0; i < ScreenCount(); ++i) {
        PictureScreen& screen = ScreenAt(i);
        Showing next;
        std::string after;  // whose size is still wanted to decide a pair
        std::string afterNext;  // what this screen shows the turn after, to decode ahead
        if (running && replay) {
            if (i < replay->size()) next = (*replay)[i];
        } else if (running) {
            next.first = order_->Peek(ahead++);
            if (Pairs(screen, next.first, *order_, ahead))
                next.second = order_->Peek(ahead++);
            else if (screen.PairsHere() && !next.first.empty())
                after = order_->Peek(ahead);
            if (single && !next.first.empty()) afterNext = order_->PeekWithinRound(i + ScreenCount());
        }
        screen.Prepare(next, after, afterNext);
    }
    // A new round of a shuffled tree, begun by a picture shown or told ahead, lists its
    // folders again between pictures.
    if (order_->Discovering() && !Timer2.Running()) Timer2.SetEnabled(true);
}

bool MainForm::Form_KeyDown(int key, int shift) {
    if (!history_ || (shift & (toolkit::ShiftMask | toolkit::CtrlMask | toolkit::AltMask))) return false;
    switch (key) {
    case toolkit::KeyRight:
        StepForward();
        return true;
    case toolkit::KeyLeft:
        StepBack();
        return true;
    case toolkit::KeySpace:
        if (!(shift & toolkit::RepeatMask)) TogglePause();  // held down, it toggles once
        return true;
    default:
        return false;
    }
}

void MainForm::StepForward() {
    ShowOrderedPictures();
    AfterStep();
}

void MainForm::StepBack() {
    if (!history_->CanGoBack()) return;
    ShowTurn(history_->Back());
    AfterStep();
}

void MainForm::AfterStep() {
    tickHeld_ = false;
    // The turn shown now stays its whole time (unless the show is held).
    if (Timer1.Enabled()) {
        Timer1.SetEnabled(false);
        Timer1.SetEnabled(true);
    }
    PrepareNextPicture();
}

void MainForm::TogglePause() {
    paused_ = !paused_;
    tickHeld_ = false;
    Timer1.SetEnabled(!paused_);
    if (paused_)
        MediaPlayer1.Pause();
    else
        MediaPlayer1.Resume();
}

void MainForm::Timer2_Timer() {
    if (!order_ || !order_->Discover()) Timer2.SetEnabled(false);
}

bool MainForm::SavesShowState() const {
    return order_ && (ShowChoices.Shuffle || ShowChoices.Resume || order_->ByDate()) && RunMode() &&
           !StatePath().empty();
}

void MainForm::SaveShowState() {
    if (!SavesShowState()) return;
    // Written in one step by the storage; a show that cannot save simply starts afresh.
    storage_.WriteText(StatePath(), settings::WriteShowState(order_->State()));
}

void MainForm::StateSave_Timer() {
    dateSaveDue_ = dates_ != nullptr;  // the dates' index with the state
    // Not while a picture is on its way, whose paint the save would hold.
    if (screen_->PictureOnItsWay()) {
        stateSaveDue_ = true;
        return;
    }
    SaveShowStateBehind();
    DatesAtRest();
}

void MainForm::SaveShowStateBehind() {
    stateSaveDue_ = false;
    if (!SavesShowState()) return;
    // The state is taken now; its paths and text are made, and the file written, where the
    // storage writes.
    storage_.WriteTextBehind(StatePath(),
                             [state = order_->StateLater()] { return settings::WriteShowState(state()); });
}

}  // namespace display
