#include "Image.h"

#include "Form.h"

namespace toolkit {

Image::Image(Form& owner, std::string name, PictureSource& pictures)
    : Control(owner, std::move(name)), pictures_(pictures) {}

void Image::SetStretch(bool on) {
    stretch_ = on;
    Changed();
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
    if (!stretch_) {
        const float tpp = Owner().TwipsPerPixel();
        SetBounds(Left(), Top(), static_cast<float>(w) * tpp, static_cast<float>(h) * tpp);
    } else {
        Changed();
    }
    return true;
}

void Image::ClearPicture() {
    path_.clear();
    pixelWidth_ = pixelHeight_ = 0;
    Changed();
}

}  // namespace toolkit
