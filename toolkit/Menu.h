// Menu items: a caption ("&" marks the access key), a check mark, enabled and visible
// state, and a click event. Items without a parent make up the form's menu bar; an item
// with children opens them as its menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Control.h"

namespace toolkit {

class MenuItem : public Control {
public:
    MenuItem(Form& owner, std::string name, const std::string& caption, MenuItem* parentItem = nullptr);
    ~MenuItem() override;

    MenuItem* ParentItem() const { return parentItem_; }
    const std::vector<MenuItem*>& Items() const { return items_; }

    bool Checked() const { return checked_; }
    void SetChecked(bool on);

    // From the binding, or from code: the item was chosen.
    void Click() {
        if (OnClick) OnClick();
    }

    std::function<void()> OnClick;

private:
    MenuItem* parentItem_;
    std::vector<MenuItem*> items_;
    bool checked_ = false;
};

}  // namespace toolkit
