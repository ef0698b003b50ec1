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

    // Whether entries are still coming: a file or directory list whose folder is being
    // listed. Its entries and selection can be used meanwhile; those that come later are
    // put in their places, and the selected entry stays selected.
    bool Filling() const { return filling_; }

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
    using Less = bool (*)(const std::string&, const std::string&);
    // Entries that came from a listing, sorted by less: they are kept back until show,
    // then merged with all kept before into the entries from index from on, which are
    // sorted by less too (an entry equal to one there goes after it). The selected and
    // current entries stay on their texts; nothing is raised.
    void Arrive(std::vector<std::string> sorted, bool show, int from, Less less);
    // Forgets the entries kept back.
    void DropArrived() { arrived_.clear(); }
    void SetFilling(bool on);

private:
    SelectionMode mode_;
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    void MergeItems(std::vector<std::string> sorted, int from, Less less);

    int index_ = -1;
    bool filling_ = false;
    std::vector<std::string> arrived_;  // sorted, not yet shown
};

}  // namespace toolkit
