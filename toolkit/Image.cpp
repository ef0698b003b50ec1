// A picture widget: the size its header gives, failures with their reasons, and what the
// binding is told of the picture to come and of its soft background.
#include "Image.h"

#include <algorithm>

#include "Form.h"

namespace toolkit {

Image::Image(Form& owner, std::string name, PictureSource& pictures, Container* parent)
    : Control(owner, std::move(name), ControlKind::Image, parent), pictures_(pictures) {}

void Image::SetStretch(bool on) {
    if (stretch_ == on) return;
    stretch_ = on;
    Changed(Change::Look);
}

bool Image::LoadPicture(const std::string& path) {
    if (path.empty()) return Take(path, PictureSize{0, 0, "cannot read"});
    if (!loadsInBackground_ || !Peer()) return Take(path, pictures_.ReadSize(path));
    path_ = path;
    pixelWidth_ = pixelHeight_ = 0;
    sizePending_ = true;
    arrived_ = false;
    failedPath_.clear();
    failure_.clear();
    loading_ = true;
    Changed(Change::Picture);  // the binding reads the size, or gives the one it knows
    loading_ = false;
    return HasPicture();
}

void Image::SizeRead(const PictureSize& size) {
    if (!sizePending_) return;
    sizePending_ = false;
    const bool later = !loading_;
    if (!Take(path_, size)) {
        if (later && OnPictureArrived) OnPictureArrived();  // nothing more comes of it
        return;
    }
    if (later && OnPictureSized) OnPictureSized();
}

bool Image::Take(const std::string& path, PictureSize size) {
    if (size.Failure.empty() && (size.Width <= 0 || size.Height <= 0)) size.Failure = "not a picture";
    if (!size.Failure.empty()) {
        Fail(path, size.Failure);
        return false;
    }
    path_ = path;
    pixelWidth_ = size.Width;
    pixelHeight_ = size.Height;
    arrived_ = false;
    failedPath_.clear();
    failure_.clear();
    Changed(Change::Picture);
    if (!stretch_) {
        const float tpp = Owner().TwipsPerPixel();
        SetBounds(Left(), Top(), static_cast<float>(size.Width) * tpp, static_cast<float>(size.Height) * tpp);
    }
    return true;
}

void Image::PictureArrived(const std::string& failure) {
    if (!PictureOnItsWay()) return;
    arrived_ = true;
    if (!failure.empty()) Fail(path_, failure);
    if (OnPictureArrived) OnPictureArrived();
}

void Image::GiveUpPicture(const std::string& reason) {
    if (PictureOnItsWay()) Fail(path_, reason);
}

void Image::Fail(const std::string& path, const std::string& reason) {
    failedPath_ = path;  // before path_ goes: path may be it
    failure_ = reason;
    sizePending_ = false;
    path_.clear();
    pixelWidth_ = pixelHeight_ = 0;
    Changed(Change::Picture);
}

void Image::SetNextPicture(const std::string& path, float boxWidth, float boxHeight, FitRule rule) {
    if (path == nextPath_ && boxWidth == nextBoxWidth_ && boxHeight == nextBoxHeight_ && rule == nextRule_) return;
    nextPath_ = path;
    nextBoxWidth_ = boxWidth;
    nextBoxHeight_ = boxHeight;
    nextRule_ = rule;
    Changed(Change::NextPicture);
}

void Image::SetPictureAfter(const std::string& path) {
    if (path == afterPath_) return;
    afterPath_ = path;
    Changed(Change::NextPicture);
}

void Image::SizeReadAhead() {
    if (OnSizeReadAhead) OnSizeReadAhead();
}

std::optional<PictureSize> Image::KnownSize(const std::string& path) {
    if (!loadsInBackground_ || !Peer()) return pictures_.ReadSize(path);
    auto* sizes = dynamic_cast<KnownSizes*>(Peer());
    return sizes ? sizes->KnownSize(path) : std::nullopt;
}

void Image::SetPictureAfterNext(const std::string& path) {
    if (path == afterNextPath_) return;
    afterNextPath_ = path;
    Changed(Change::NextPicture);
}

void Image::SetShowInterval(double ms) {
    if (ms == showIntervalMs_) return;
    showIntervalMs_ = ms;
    Changed(Change::NextPicture);
}

void Image::SetSoftBackground(bool on) {
    if (softBackground_ == on) return;
    softBackground_ = on;
    Changed(Change::Look);
}

void Image::SetBackdrop(float left, float top, float width, float height) {
    const float box[4] = {left, top, width, height};
    if (std::equal(box, box + 4, backdrop_)) return;
    std::copy(box, box + 4, backdrop_);
    if (softBackground_) Changed(Change::Look);
}

void Image::ClearPicture() {
    sizePending_ = false;
    path_.clear();
    pixelWidth_ = pixelHeight_ = 0;
    failedPath_.clear();
    failure_.clear();
    Changed(Change::Picture);
}

}  // namespace toolkit
