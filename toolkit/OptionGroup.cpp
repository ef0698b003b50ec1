#include "OptionGroup.h"

namespace toolkit {

OptionButton::OptionButton(Form& owner, std::string name, OptionGroup& group, int index,
                           Container* parent)
    : Control(owner, std::move(name), ControlKind::OptionButton, parent), group_(group), index_(index) {}

bool OptionButton::Value() const { return group_.Selected() == index_; }

void OptionButton::UserClicked() {
    if (Usable()) group_.Select(index_);
}

OptionGroup::OptionGroup(Form& owner, const std::string& name, int count, int initial,
                         Container* parent)
    : selected_(initial) {
    for (int i = 0; i < count; ++i)
        options_.push_back(std::make_unique<OptionButton>(owner, name + "(" + std::to_string(i) + ")",
                                                          *this, i, parent));
}

void OptionGroup::Select(int index) {
    if (index < 0 || index >= Count() || index == selected_) return;
    const int old = selected_;
    selected_ = index;
    if (old >= 0 && old < Count()) options_[static_cast<size_t>(old)]->Notify();
    options_[static_cast<size_t>(index)]->Notify();
    if (OnClick) OnClick(index);
}

}  // namespace toolkit
