// A show window's pictures: one fitted into the window by the rule the choices give, or
// two portraits each fitted whole into its half, every one named by its caption.
#include "display/PictureScreen.h"

#include <algorithm>

#include "display/DateKeeper.h"
#include "toolkit/Fitting.h"

namespace display {

// Takes one or two picture paths from a turn to captioned, centred widgets, in two stages. ShowOne
// and ShowPair record the showing, hide the widgets, set the captions and call Place, which stores
// each picture's box and rule in placed_ and starts the load. Fit then sizes, centres and reveals
// the picture, called by Place itself or later by the widget once its size has been read. The
// second image and caption exist only after TakeChoices has been given the pairing choice, so the
// other methods test for them. Prepare names coming pictures to the same widgets at the box size
// they will fill.
std::string CaptionText(const std::string& path, settings::CaptionKind kind, const std::string& date) {
    switch (kind) {
    case settings::CaptionKind::Path:
        break;
    case settings::CaptionKind::Name:
    case settings::CaptionKind::NameAndDate: {
        // Whichever separator comes last counts: "a/b\c.jpg" gives "c.jpg".
        const std::size_t slash = path.find_last_of("\\/");
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (kind == settings::CaptionKind::NameAndDate && !date.empty()) name += "  " + date;
        return name;
    }
    case settings::CaptionKind::None:
        return {};
    }
    return "NAME:  " + path;
}

// The caption's width is remembered here because ShowPair narrows the caption and HideSecond has
// to restore it.
PictureScreen::PictureScreen(toolkit::Form& form, toolkit::Image& image, toolkit::Label& caption,
                             toolkit::PictureSource& pictures, toolkit::FileSystem& files)
    : form_(form), image_(image), caption_(caption), pictures_(pictures), files_(files),
      captionWidth_(caption.Width()) {
    caption_.SetOutline(true);
    caption_.SetMiddleEllipsis(true);
    LoadInBackground(image_);
    // OnSizeReadAhead is tested when the event comes, so the owner may set it after construction.
    image_.OnSizeReadAhead = [this] {
        if (OnSizeReadAhead) OnSizeReadAhead();
    };
}

void PictureScreen::LoadInBackground(toolkit::Image& image) {
    // Headers are read off the window thread, so that no file holds the show or a key.
    image.SetLoadsInBackground(true);
    image.OnPictureSized = [this, &image] { Fit(image); };
}

PictureScreen::~PictureScreen() = default;

void PictureScreen::TakeChoices(const settings::Choices& choices, bool captionShown) {
    captionShown_ = captionShown;
    captionKind_ = choices.Caption;
    rule_ = choices.WholePicture ? toolkit::FitRule::Whole : toolkit::FitRule::LongerSide;
    image_.SetSoftBackground(choices.SoftBackground);
    image_.SetEarlyFailures(choices.PassOverBroken);
    pairs_ = choices.PortraitPairs;
    // The second image and caption are made together and once only, so a test of image2_ vouches
    // for caption2_ as well.
    if (!pairs_ || image2_) return;
    // Made after the first ones, drawn over them where they meet (they never do).
    caption2_ = std::make_unique<toolkit::Label>(form_, caption_.Name() + "b");
    caption2_->SetVisible(false);
    caption2_->SetFont(caption_.TextFont());
    caption2_->SetForeColor(caption_.ForeColor());
    caption2_->SetTransparent(caption_.Transparent());
    caption2_->SetOutline(true);
    caption2_->SetMiddleEllipsis(true);
    image2_ = std::make_unique<toolkit::Image>(form_, image_.Name() + "b", pictures_);
    image2_->SetVisible(false);
    LoadInBackground(*image2_);
    image2_->SetSoftBackground(choices.SoftBackground);
    image2_->SetEarlyFailures(choices.PassOverBroken);
}

// A square window does not pair; the form's size is read on each call, so a changed shape counts
// from the next one.
bool PictureScreen::PairsHere() const { return pairs_ && form_.Width() > form_.Height(); }

bool PictureScreen::OnlyInCloud(const std::string& path) const {
    return !path.empty() && toolkit::OnlyInCloud(files_.FileAttributes(path));
}

bool PictureScreen::Portrait(const std::string& path) {
    // The cloud test comes first, so that asking for the size never has a placeholder's header
    // read.
    if (path.empty() || OnlyInCloud(path)) return false;
    // The first widget reads both of a pair ahead (the next picture and the one after it).
    const std::optional<toolkit::PictureSize> size = image_.KnownSize(path);
    // 3000 by 4000 is a portrait; 3000 by 3000 is not, nor is a size without a width.
    return size && size->Failure.empty() && size->Width > 0 && size->Width < size->Height;
}

// In a window 1920 wide the gap is 30 and each half 945, so the right one starts at 975 and ends
// at 1920.
PictureScreen::Box PictureScreen::Half(bool right) const {
    const float gap = form_.Width() * PairGapPart;
    const float width = (form_.Width() - gap) / 2;
    return {right ? width + gap : 0.0f, 0.0f, width, form_.Height()};
}

std::string PictureScreen::Caption(const std::string& path) {
    const bool dated = captionKind_ == settings::CaptionKind::NameAndDate && dates_ && !path.empty();
    return CaptionText(path, captionKind_, dated ? dates_->CaptionDate(path) : std::string());
}

void PictureScreen::RefreshCaptions() {
    if (captionKind_ != settings::CaptionKind::NameAndDate || shown_.first.empty()) return;
    const std::string first = Caption(shown_.first);
    if (caption_.Caption() != first) caption_.SetCaption(first);
    if (shown_.second.empty() || !caption2_) return;
    const std::string second = Caption(shown_.second);
    if (caption2_->Caption() != second) caption2_->SetCaption(second);
}

void PictureScreen::HideSecond() {
    if (!image2_) return;
    image2_->SetVisible(false);
    caption2_->SetVisible(false);
    if (caption_.Width() != captionWidth_) caption_.SetWidth(captionWidth_);
}

bool PictureScreen::Place(toolkit::Image& image, const std::string& path, const Box& box, toolkit::FitRule rule) {
    if (OnlyInCloud(path)) {
        image.RefusePicture(path, toolkit::kOnlyInCloud);
        return false;
    }
    // Stored before the load, since Fit reads it whether it runs below or from OnPictureSized.
    placed_[&image == &image_ ? 0 : 1] = Placement{box, rule};
    if (!image.LoadPicture(path)) return false;
    // With the size still pending the method returns true while the picture is hidden: true means
    // the load was accepted, not that anything shows yet.
    if (!image.SizePending()) Fit(image);  // else once its size has been read
    return true;
}

void PictureScreen::Fit(toolkit::Image& image) {
    const Placement& at = placed_[&image == &image_ ? 0 : 1];
    const Box& box = at.box;
    toolkit::FitPicture(box.width, box.height, image, at.rule);
    // In a right half at 975, 945 wide, a picture fitted to 810 gets left 1042.5. One larger than
    // its box gets a negative offset and overhangs both sides equally.
    image.SetLeft(box.left + (box.width - image.Width()) / 2.0f);
    image.SetTop(box.top + (box.height - image.Height()) / 2.0f);
    image.SetBackdrop(box.left, box.top, box.width, box.height);
    // Shown last, so that the picture never appears at the place or size of the one before.
    image.SetVisible(true);
}

bool PictureScreen::ShowOne(const std::string& path) {
    shown_ = Showing{path, {}};
    HideSecond();
    image_.SetStretch(false);
    image_.SetVisible(false);
    caption_.SetCaption(Caption(path));
    return Place(image_, path, {0, 0, form_.Width(), form_.Height()}, rule_);
}

bool PictureScreen::ShowPair(const std::string& left, const std::string& right) {
    // Without a second image the right picture is dropped, and Shown then names the left one
    // alone.
    if (!image2_) return ShowOne(left);
    shown_ = Showing{left, right};
    const Box halves[2] = {Half(false), Half(true)};
    // Each caption within its half, as far in from the half's corner as the caption is.
    const float width = std::max(0.0f, std::min(captionWidth_, halves[0].width - 2 * caption_.Left()));
    // With the caption 10 in from the left and halves of 945, the width is at most 925; the outer
    // max keeps it from going negative in a very narrow window.
    caption_.SetWidth(width);
    caption2_->SetBounds(halves[1].left + caption_.Left(), caption_.Top(), width, caption_.Height());
    caption2_->SetVisible(captionShown_);
    for (toolkit::Image* image : {&image_, image2_.get()}) {
        image->SetStretch(false);
        image->SetVisible(false);
    }
    caption_.SetCaption(Caption(left));
    caption2_->SetCaption(Caption(right));
    const bool first = Place(image_, left, halves[0], toolkit::FitRule::Whole);
    // Loaded before the results are joined: a single && expression would skip the right picture
    // whenever the left one failed.
    const bool second = Place(*image2_, right, halves[1], toolkit::FitRule::Whole);
    return first && second;
}

void PictureScreen::Prepare(const Showing& next, const std::string& after, const std::string& afterNext) {
    if (captionKind_ == settings::CaptionKind::NameAndDate && dates_) {
        dates_->Expect(next.first);
        dates_->Expect(next.second);
    }
    if (next.second.empty() || !image2_) {
        image_.SetNextPicture(Preparable(next.first), form_.Width(), form_.Height(), rule_);
        // The header of the picture after matters only for pairing, so none is named without a
        // second image.
        image_.SetPictureAfter(image2_ ? Preparable(after) : std::string());
        image_.SetPictureAfterNext(next.first.empty() ? std::string() : Preparable(afterNext));
        // Clears what the last pair named, so that the second image prepares nothing for a single
        // picture.
        if (image2_) image2_->SetNextPicture({}, 0, 0);
        return;
    }
    // A pair has no use for the two further pictures, so those named for an earlier single one are
    // cleared.
    image_.SetPictureAfter({});
    const Box half = Half(false);
    image_.SetNextPicture(Preparable(next.first), half.width, half.height, toolkit::FitRule::Whole);
    image_.SetPictureAfterNext({});
    image2_->SetNextPicture(Preparable(next.second), half.width, half.height, toolkit::FitRule::Whole);
}

void PictureScreen::SetShowInterval(double ms) {
    image_.SetShowInterval(ms);
    if (image2_) image2_->SetShowInterval(ms);
}

// A pair counts as arrived only when neither image is still waiting.
bool PictureScreen::PictureOnItsWay() const {
    return image_.PictureOnItsWay() || (image2_ && image2_->PictureOnItsWay());
}

}  // namespace display
