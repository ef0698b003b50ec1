// A toolkit push button as a real BUTTON: its caption ("&" marks the access key), and
// a press by mouse, Space, Enter or access key is the button's Click.
#pragma once

#include "win32/bindings/ChildBinding.h"

namespace win32 {

class ButtonBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;
    bool OnDialogKey(WPARAM virtualKey) override;

protected:
    HWND CreateControl(HWND parent, const RECT& box, UINT id) override;
    void Mirror(const toolkit::ChangeNotice& notice) override;
    bool OnCommand(int code, LRESULT& result) override;
};

}  // namespace win32
