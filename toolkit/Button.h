// A push button with a caption ("&" marks its access key) and a click event.
#pragma once

#include <functional>
#include <string>

#include "Control.h"

namespace toolkit {

class Button : public Control {
public:
    Button(Form& owner, std::string name, Container* parent = nullptr)
        : Control(owner, std::move(name), ControlKind::Button, parent) {}

    // From the binding, or from code: the button was pressed.
    void Click() {
        if (OnClick) OnClick();
    }

    std::function<void()> OnClick;
};

}  // namespace toolkit
