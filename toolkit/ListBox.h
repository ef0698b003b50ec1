// A list of texts with a selected index (-1: nothing selected). Setting the index to
// an entry raises the click event before the call returns, also when the entry was
// already selected.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Control.h"

namespace toolkit {

class ListBox : public Control {
public:
    ListBox(Form& owner, std::string name);

    void AddItem(const std::string& text);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const { return items_.at(static_cast<size_t>(index)); }
    const std::vector<std::string>& Items() const { return items_; }

    int ListIndex() const { return index_; }
    // -1 clears the selection and raises nothing; an index outside the list is ignored
    // and returns false.
    bool SetListIndex(int index);
    // The text of the selected entry, empty when nothing is selected.
    std::string Text() const;

    std::function<void()> OnClick;

protected:
    void ReplaceItems(std::vector<std::string> items);

private:
    std::vector<std::string> items_;
    int index_ = -1;
};

}  // namespace toolkit
