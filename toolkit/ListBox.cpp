#include "ListBox.h"

#include <algorithm>
#include <iterator>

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

void ListBox::Arrive(std::vector<std::string> sorted, bool show, int from, Less less) {
    if (arrived_.empty()) {
        arrived_ = std::move(sorted);
    } else if (!sorted.empty()) {
        std::vector<std::string> both;
        both.reserve(arrived_.size() + sorted.size());
        std::merge(std::make_move_iterator(arrived_.begin()), std::make_move_iterator(arrived_.end()),
                   std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()),
                   std::back_inserter(both), less);
        arrived_ = std::move(both);
    }
    if (!show) return;
    MergeItems(std::move(arrived_), from, less);
    arrived_.clear();
}

void ListBox::MergeItems(std::vector<std::string> texts, int from, Less less) {
    if (texts.empty()) return;
    const size_t start = static_cast<size_t>(from < 0 ? 0 : (from > ListCount() ? ListCount() : from));
    std::vector<std::string> items;
    std::vector<bool> selected;
    items.reserve(items_.size() + texts.size());
    selected.reserve(items_.size() + texts.size());
    for (size_t i = 0; i < start; ++i) {
        items.push_back(std::move(items_[i]));
        selected.push_back(selected_[i]);
    }
    int index = index_ < static_cast<int>(start) ? index_ : -1;
    size_t old = start, added = 0;
    while (old < items_.size() || added < texts.size()) {
        if (added == texts.size() || (old < items_.size() && !less(texts[added], items_[old]))) {
            if (static_cast<int>(old) == index_) index = static_cast<int>(items.size());
            items.push_back(std::move(items_[old]));
            selected.push_back(selected_[old]);
            ++old;
        } else {
            items.push_back(std::move(texts[added++]));
            selected.push_back(false);
        }
    }
    items_ = std::move(items);
    selected_ = std::move(selected);
    index_ = index;
    Changed(Change::ItemsMerged);
}

void ListBox::SetFilling(bool on) {
    if (filling_ == on) return;
    filling_ = on;
    Changed(Change::Filling);
}

void ListBox::ReplaceItems(std::vector<std::string> items) {
    items_ = std::move(items);
    selected_.assign(items_.size(), false);
    index_ = -1;
    Changed(Change::Items);
}

}  // namespace toolkit
