#include "Frame.h"

namespace toolkit {

TabPage::TabPage(Form& owner, std::string name, TabControl& tabs, int index)
    : Container(owner, std::move(name), ControlKind::TabPage, &tabs), index_(index) {}

TabControl::TabControl(Form& owner, std::string name, const std::vector<std::string>& captions,
                       Container* parent)
    : Container(owner, std::move(name), ControlKind::TabControl, parent), captions_(captions) {
    for (size_t i = 0; i < captions_.size(); ++i) {
        pages_.push_back(std::make_unique<TabPage>(owner, Name() + ".Page" + std::to_string(i), *this,
                                                   static_cast<int>(i)));
        pages_.back()->SetVisible(i == 0);
    }
}

void TabControl::SetTab(int index) {
    if (index < 0 || index >= TabCount() || index == current_) return;
    const int previous = current_;
    current_ = index;
    pages_[static_cast<size_t>(previous)]->SetVisible(false);
    pages_[static_cast<size_t>(index)]->SetVisible(true);
    Changed(Change::Checked);
    if (OnClick) OnClick(previous);
}

}  // namespace toolkit
