#include "Image.h"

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
    int w = 0, h = 0;
    if (path.empty() || !pictures_.ReadSize(path, w, h) || w <= 0 || h <= 0) {
        ClearPicture();
        return false;
    }
    path_ = path;
    pixelWidth_ = w;
    pixelHeight_ = h;
    Changed(Change::Picture);
    if (!stretch_) {
        const float tpp = Owner().TwipsPerPixel();
        SetBounds(Left(), Top(), static_cast<float>(w) * tpp, static_cast<float>(h) * tpp);
    }
    return true;
}

void Image::SetNextPicture(const std::string& path, float boxWidth, float boxHeight) {
    if (path == nextPath_ && boxWidth == nextBoxWidth_ && boxHeight == nextBoxHeight_) return;
    nextPath_ = path;
    nextBoxWidth_ = boxWidth;
    nextBoxHeight_ = boxHeight;
    Changed(Change::NextPicture);
}

void Image::ClearPicture() {
    path_.clear();
    pixelWidth_ = pixelHeight_ = 0;
    Changed(Change::Picture);
}

}  // namespace toolkit
