#include "ListBox.h"

namespace toolkit {

ListBox::ListBox(Form& owner, std::string name, Container* parent, SelectionMode mode)
    : ListBox(owner, std::move(name), ControlKind::ListBox, parent, mode) {}

ListBox::ListBox(Form& owner, std::string name, ControlKind kind, Container* parent,
                 SelectionMode mode)
    : Control(owner, std::move(name), kind, parent), mode_(mode) {}

void ListBox::AddItem(const std::string& text) {
    items_.push_back(text);
    selected_.push_back(false);
    Changed(Change::ItemAdded, ListCount() - 1);
}

void ListBox::AddItems(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    items_.insert(items_.end(), texts.begin(), texts.end());
    selected_.resize(items_.size(), false);
    Changed(Change::Items);
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) return;
    items_.erase(items_.begin() + index);
    selected_.erase(selected_.begin() + index);
    if (index_ == index)
        index_ = -1;
    else if (index_ > index)
        --index_;
    Changed(Change::ItemRemoved, index);
}

void ListBox::Clear() { ReplaceItems({}); }

bool ListBox::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) return false;
    SetCurrentQuietly(index);
    if (index >= 0 && OnClick) OnClick();
    return true;
}

void ListBox::SetCurrentQuietly(int index) {
    index_ = index;
    selected_.assign(items_.size(), false);
    if (index >= 0) selected_[static_cast<size_t>(index)] = true;
    Changed(Change::Selection);
}

std::string ListBox::Text() const {
    return index_ >= 0 ? items_[static_cast<size_t>(index_)] : std::string();
}

bool ListBox::Selected(int index) const {
    return index >= 0 && index < ListCount() && selected_[static_cast<size_t>(index)];
}

void ListBox::SetSelected(int index, bool on) {
    if (index < 0 || index >= ListCount() || selected_[static_cast<size_t>(index)] == on) return;
    if (mode_ == SelectionMode::Single) {
        SetCurrentQuietly(on ? index : -1);
        return;
    }
    selected_[static_cast<size_t>(index)] = on;
    Changed(Change::Selection);
}

std::vector<int> ListBox::SelectedIndices() const {
    std::vector<int> out;
    for (int i = 0; i < ListCount(); ++i)
        if (selected_[static_cast<size_t>(i)]) out.push_back(i);
    return out;
}

void ListBox::UserSelected(int current, const std::vector<int>& selected) {
    if (current < -1 || current >= ListCount()) return;
    index_ = current;
    selected_.assign(items_.size(), false);
    if (mode_ == SelectionMode::Single) {
        if (current >= 0) selected_[static_cast<size_t>(current)] = true;
    } else {
        for (int i : selected)
            if (i >= 0 && i < ListCount()) selected_[static_cast<size_t>(i)] = true;
    }
    Changed(Change::Selection);
    if (OnClick) OnClick();
}

void ListBox::ReplaceItems(std::vector<std::string> items) {
    items_ = std::move(items);
    selected_.assign(items_.size(), false);
    index_ = -1;
    Changed(Change::Items);
}

}  // namespace toolkit
