// Option buttons in a group, indexed from 0 and named "Name(0)", "Name(1)", ...: exactly
// one is selected. Selecting an option, by a click or from code, raises the group's click
// with its index once; selecting the option already selected raises nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control.h"

namespace toolkit {

class OptionGroup;

class OptionButton : public Control {
public:
    OptionButton(Form& owner, std::string name, OptionGroup& group, int index, Container* parent);

    int Index() const { return index_; }
    OptionGroup& Group() const { return group_; }
    bool Value() const;
    // From the binding: the user clicked this option. Selects it when it can be used.
    void UserClicked();

private:
    friend class OptionGroup;
    void Notify() { Changed(Change::Checked); }

    OptionGroup& group_;
    int index_;
};

class OptionGroup {
public:
    // count options, the one at initial selected (as designed: nothing is raised).
    OptionGroup(Form& owner, const std::string& name, int count, int initial, Container* parent);
    OptionGroup(const OptionGroup&) = delete;
    OptionGroup& operator=(const OptionGroup&) = delete;

    OptionButton& operator()(int index) { return *options_.at(static_cast<size_t>(index)); }
    const OptionButton& operator()(int index) const { return *options_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(options_.size()); }

    int Selected() const { return selected_; }
    // Selects the option at index (also a disabled one: code may). Raises OnClick(index)
    // unless it was already the selected one. An index outside the group is ignored.
    void Select(int index);

    std::function<void(int index)> OnClick;

private:
    std::vector<std::unique_ptr<OptionButton>> options_;
    int selected_;
};

}  // namespace toolkit
