// A toolkit option button as a real radio BUTTON. The group's logic stays in the
// toolkit: a click asks the option to be selected, and the check marks of the group
// mirror its selection. Only the selected option is a tab stop; the arrow keys move the
// selection through the group's usable options.
#pragma once

#include "win32/bindings/ChildBinding.h"

namespace win32 {

class OptionButtonBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;
    bool OnDialogKey(WPARAM virtualKey) override;

protected:
    HWND CreateControl(HWND parent, const RECT& box, UINT id) override;
    void MirrorAll() override;
    void Mirror(const toolkit::ChangeNotice& notice) override;
    bool OnCommand(int code, LRESULT& result) override;

private:
    void MirrorCheck();
};

}  // namespace win32
