#include "ListBox.h"

namespace toolkit {

ListBox::ListBox(Form& owner, std::string name) : Control(owner, std::move(name)) {}

void ListBox::AddItem(const std::string& text) {
    items_.push_back(text);
    Changed();
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) return;
    items_.erase(items_.begin() + index);
    if (index_ >= ListCount()) index_ = ListCount() - 1;
    Changed();
}

void ListBox::Clear() {
    items_.clear();
    index_ = -1;
    Changed();
}

bool ListBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) return false;
    index_ = index;
    Changed();
    if (index >= 0 && OnClick) OnClick();
    return true;
}

std::string ListBox::Text() const { return index_ >= 0 ? items_[static_cast<size_t>(index_)] : std::string(); }

void ListBox::ReplaceItems(std::vector<std::string> items) {
    items_ = std::move(items);
    index_ = -1;
    Changed();
}

}  // namespace toolkit
