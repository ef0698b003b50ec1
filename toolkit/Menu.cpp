#include "Menu.h"

#include <algorithm>

namespace toolkit {

MenuItem::MenuItem(Form& owner, std::string name, const std::string& caption, MenuItem* parentItem)
    : Control(owner, std::move(name), ControlKind::MenuItem), parentItem_(parentItem) {
    SetCaption(caption);
    if (parentItem_) parentItem_->items_.push_back(this);
}

MenuItem::~MenuItem() {
    if (parentItem_) {
        auto& siblings = parentItem_->items_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (MenuItem* child : items_) child->parentItem_ = nullptr;
}

void MenuItem::SetChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    Changed(Change::Checked);
}

}  // namespace toolkit
