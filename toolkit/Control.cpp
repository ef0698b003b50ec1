#include "Control.h"

#include <algorithm>

#include "Form.h"

namespace toolkit {

Control::Control(Form& owner, std::string name, ControlKind kind, Container* parent)
    : owner_(owner), name_(std::move(name)), kind_(kind), parent_(parent) {
    owner_.Register(this);
    if (parent_) parent_->Adopt(this);
}

Control::~Control() {
    if (parent_) parent_->Release(this);
    owner_.Unregister(this);
}

void Control::Changed(Change what, int index) {
    if (peer_) peer_->StateChanged(*this, ChangeNotice{what, index});
}

void Control::InheritedChange(Change what) { Changed(what); }

void Control::SetCaption(const std::string& text) {
    if (caption_ == text) return;
    caption_ = text;
    Changed(Change::Caption);
}

void Control::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    InheritedChange(Change::Visible);
}

void Control::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    InheritedChange(Change::Enabled);
}

bool Control::Shown() const { return visible_ && (!parent_ || parent_->Shown()); }
bool Control::Usable() const { return enabled_ && (!parent_ || parent_->Usable()); }

void Control::SetLeft(float v) { SetBounds(v, top_, width_, height_); }
void Control::SetTop(float v) { SetBounds(left_, v, width_, height_); }
void Control::SetWidth(float v) { SetBounds(left_, top_, v, height_); }
void Control::SetHeight(float v) { SetBounds(left_, top_, width_, v); }

void Control::SetBounds(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed(Change::Bounds);
}

float Control::FormLeft() const { return left_ + (parent_ ? parent_->FormLeft() : 0.0f); }
float Control::FormTop() const { return top_ + (parent_ ? parent_->FormTop() : 0.0f); }

Container::~Container() {
    // Children are destroyed first when they are members declared after the container;
    // any left over forget it, so they never reach a container that is gone.
    for (Control* c : children_) c->parent_ = nullptr;
}

void Container::InheritedChange(Change what) {
    Changed(what);
    for (Control* c : children_) c->InheritedChange(what);
}

void Container::Release(Control* c) {
    children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

}  // namespace toolkit
