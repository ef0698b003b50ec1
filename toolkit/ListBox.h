// A list of texts. In single selection the selected index is the one selected entry
// (-1: none); in extended selection any set of entries is selected and the index is the
// current entry, the one with the focus. Setting the index to an entry raises the click
// event before the call returns, also when the entry was already selected.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Control.h"

namespace toolkit {

enum class SelectionMode { Single, Extended };

class ListBox : public Control {
public:
    ListBox(Form& owner, std::string name, Container* parent = nullptr,
            SelectionMode mode = SelectionMode::Single);

    SelectionMode Mode() const { return mode_; }

    void AddItem(const std::string& text);
    // Appends every text in order, as AddItem each would, with one change notice.
    void AddItems(const std::vector<std::string>& texts);
    // Removes one entry; the selection stays on the same entries, which move up by one.
    // Removing the current entry leaves no current entry.
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const { return items_.at(static_cast<size_t>(index)); }
    const std::vector<std::string>& Items() const { return items_; }

    int ListIndex() const { return index_; }
    // Makes index the current entry and, in single selection, the selected one (in
    // extended selection the one selected entry). -1 clears the selection and raises
    // nothing; an index outside the list is ignored and returns false.
    bool SetListIndex(int index);
    // The text of the current entry, empty when there is none.
    std::string Text() const;

    bool Selected(int index) const;
    // Extended selection: adds the entry to the selection or takes it out; raises nothing.
    void SetSelected(int index, bool on);
    std::vector<int> SelectedIndices() const;

    // From the binding: the user changed the selection in the real list. Raises click.
    void UserSelected(int current, const std::vector<int>& selected);
    // From the binding: a key pressed while the list has the focus. True when the window
    // took it; otherwise the list does with it what lists do.
    bool KeyDown(int key, int shift) { return OnKeyDown && OnKeyDown(key, shift); }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    // Key code and shift state (1 Shift, 2 Ctrl, 4 Alt); true when taken.
    std::function<bool(int key, int shift)> OnKeyDown;
    // Button (1 left, 2 right, 4 middle), shift state, and the point in twips over the list.
    std::function<void(int button, int shift, float x, float y)> OnMouseUp;

protected:
    ListBox(Form& owner, std::string name, ControlKind kind, Container* parent,
            SelectionMode mode);
    void ReplaceItems(std::vector<std::string> items);
    // Moves the current entry (and a single selection) without raising click.
    void SetCurrentQuietly(int index);

private:
    SelectionMode mode_;
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int index_ = -1;
};

}  // namespace toolkit
