// The display window's choices: the picture types its folders take, the order a show
// with Shuffle, Resume or Subfolders goes by, the other monitors' pictures and the state
// saved when the show ends. With every choice off none of this changes the show.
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

}  // namespace

std::string MainForm::StatePath() const { return settings::StatePathBeside(host_.SettingsPath()); }

void MainForm::TakeChoices(const settings::Settings& s) {
    ShowChoices = settings::ReadChoices(s.LaterLines);
    const std::string patterns = settings::PicturePatterns(settings::PicturePattern, ShowChoices);
    if (patterns != File1.Pattern()) File1.SetPattern(patterns);

    bool otherMonitor = false;
    if (ShowChoices.EveryMonitor && RunMode())
        for (const toolkit::Monitor& monitor : machine_.Windows.Monitors()) otherMonitor |= !monitor.Primary;
    const settings::Choices& c = ShowChoices;
    if (!(c.Shuffle || c.Resume || c.Subfolders || otherMonitor) || ShowMode == PictureMode::CompleteDrive) return;

    std::optional<settings::ShowState> state;
    const std::string statePath = StatePath();
    if ((c.Shuffle || c.Resume) && !statePath.empty()) state = settings::LoadShowState(storage_, statePath);
    ShowSource source{ShowMode, PictureDir, PlayList.Items(), patterns, c.Subfolders, c.Shuffle, c.Resume};
    order_ = std::make_unique<ShowOrder>(machine_.Files, std::move(source), state, RandomSeed(this));
    // A shuffled tree is listed in the background, so that the round holds all of it soon.
    if (c.Shuffle && ShowMode != PictureMode::CustomList) Timer2.SetEnabled(true);
}

bool MainForm::StartOrder() {
    // As OpenPictureDirectory: a directory that is gone takes the load fallback, which then
    // runs the show as it runs without choices.
    if (!machine_.Files.DirectoryExists(PictureDir)) {
        order_.reset();
        Timer2.SetEnabled(false);
        return false;
    }
    if (const std::optional<std::string> first = order_->Next()) ShowPicture(*first);
    return true;
}

bool MainForm::ShowsEveryMonitor() const { return order_ && ShowChoices.EveryMonitor && RunMode(); }

void MainForm::AddScreen(CoverForm& cover) {
    screens_.push_back(&cover);
    // Single-directory mode shows its first picture while loading; the others with the first tick.
    if (ShowMode == PictureMode::SingleDirectory && order_)
        if (const std::optional<std::string> first = order_->Next())
            cover.ShowPicture(*first, ShowChoices.Fade ? FadeMs : 0);
    PrepareNextPicture();
}

void MainForm::ShowOrderedPictures() {
    if (const std::optional<std::string> next = order_->Next()) ShowPicture(*next);
    for (CoverForm* cover : screens_)
        if (const std::optional<std::string> next = order_->Next()) cover->ShowPicture(*next, ShowChoices.Fade ? FadeMs : 0);
}

void MainForm::PrepareOrderedPictures() {
    // Only a running timer brings a next picture; each screen's is the next but as many
    // as there are screens before it.
    const bool running = Timer1.Running();
    Image1.SetNextPicture(running ? order_->Peek(0) : std::string(), Width(), Height());
    for (std::size_t i = 0; i < screens_.size(); ++i)
        screens_[i]->Image1->SetNextPicture(running ? order_->Peek(i + 1) : std::string(), screens_[i]->Width(),
                                            screens_[i]->Height());
}

void MainForm::Timer2_Timer() {
    if (!order_ || !order_->Discover()) Timer2.SetEnabled(false);
}

void MainForm::SaveShowState() {
    const std::string path = StatePath();
    if (!order_ || !(ShowChoices.Shuffle || ShowChoices.Resume) || path.empty()) return;
    // Written in one step by the storage; a show that cannot save simply starts afresh.
    storage_.WriteText(path, settings::WriteShowState(order_->State()));
}

}  // namespace display
