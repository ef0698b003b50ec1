#include "Control.h"

#include "Form.h"

namespace toolkit {

Control::Control(Form& owner, std::string name) : owner_(owner), name_(std::move(name)) {
    owner_.Register(this);
}

Control::~Control() { owner_.Unregister(this); }

void Control::Changed() {
    if (peer_) peer_->StateChanged(*this);
    owner_.Redraw();
}

void Control::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Changed();
}

void Control::SetLeft(float v) { left_ = v; Changed(); }
void Control::SetTop(float v) { top_ = v; Changed(); }
void Control::SetWidth(float v) { width_ = v; Changed(); }
void Control::SetHeight(float v) { height_ = v; Changed(); }

void Control::SetBounds(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
}

}  // namespace toolkit
