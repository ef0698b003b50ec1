// The display window's dates: the keeper that knows when its pictures were taken, made
// for the caption of the name and date, By Date Taken (unless Shuffle wins) or On This
// Day; its steps through the source, the captions it refreshes, the first turn of On This
// Day waiting for the index, and the index written between two pictures, so that neither
// the steps nor the writing ever hold a picture on its way.
#include "display/DateKeeper.h"
#include "display/MainForm.h"
#include "settings/DateIndex.h"

namespace display {

void MainForm::TakeDates(const ShowSource& source) {
    const settings::Choices& c = ShowChoices;
    DateServices* services = host_.Dates();
    if (!services || ShowMode == PictureMode::CompleteDrive) return;
    // The orders by date need every picture's date; the caption only those it shows.
    const bool readAll = (c.ByDate && !c.Shuffle) || c.OnThisDay;
    if (!readAll && c.Caption != settings::CaptionKind::NameAndDate) return;
    DateKeeper::Setup setup;
    setup.Source = source;
    setup.ReadAll = readAll;
    setup.IndexPath = settings::DateIndexPathBeside(host_.SettingsPath());
    setup.Saves = RunMode();
    setup.ThisDay = c.OnThisDay;
    dates_ = std::make_unique<DateKeeper>(machine_.Files, storage_, *services, std::move(setup));
    dates_->DatesChanged = [this] { RefreshCaptions(); };
    dates_->WantsSteps = [this] { DateSteps.SetEnabled(true); };
    dates_->Indexed = [this] { IndexCame(); };
    // The photos of this day begin the show: its turns wait for the index, which the reader
    // reads first (no longer than a picture is waited for).
    turnWaits_ = c.OnThisDay && !dates_->Index();
    screen_->SetDates(dates_.get());
    if (readAll) DateSteps.SetEnabled(true);
    if (RunMode()) StateSave.SetEnabled(true);
}

void MainForm::IndexCame() {
    if (!turnWaits_) return;
    turnWaits_ = false;
    if (turnDue_ && order_) ShowOrderedPictures();
    turnDue_ = false;
    PrepareNextPicture();
}

void MainForm::DateSteps_Timer() {
    if (!dates_) return;
    if (turnWaits_ && ++waitedSteps_ * DateStepInterval >= PictureWaitLimit) IndexCame();
    if (screen_->PictureOnItsWay()) return;  // no step between a picture's showing and its paint
    const bool more = dates_->Step();
    SaveFilledIndex();
    if (!more && !turnWaits_) DateSteps.SetEnabled(false);
}

void MainForm::SaveFilledIndex() {
    // Once the index holds the whole source, it is written at once: a show that ends
    // without a clean end keeps it too.
    if (!RunMode() || filledSaved_ || !dates_->Filled()) return;
    filledSaved_ = true;
    dates_->Save(true);
}

void MainForm::RefreshCaptions() {
    for (std::size_t i = 0; i < ScreenCount(); ++i) ScreenAt(i).RefreshCaptions();
}

void MainForm::DatesAtRest() {
    if (!dates_ || !RunMode()) return;
    SaveFilledIndex();
    if (!dateSaveDue_) return;
    dateSaveDue_ = false;
    dates_->Save(true);
}

}  // namespace display
