// A toolkit drive list as a drop-down list COMBOBOX: each drive by letter and volume
// label, the chosen one shown; choosing another (the dropped list closing on it, or
// Enter) is the list's UserChose. The arrow keys on the closed box only move the choice.
#pragma once

#include "win32/bindings/ChildBinding.h"

namespace win32 {

class DriveListBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;
    void Relayout() override;
    bool OnDialogKey(WPARAM virtualKey) override;

protected:
    HWND CreateControl(HWND parent, const RECT& box, UINT id) override;
    RECT Box(POINT origin) const override;
    void MirrorAll() override;
    void Mirror(const toolkit::ChangeNotice& notice) override;
    bool OnCommand(int code, LRESULT& result) override;

private:
    void FillItems();
    // The closed combo takes the height of the control's box.
    void FitClosedHeight();
    // The entry the box shows becomes the chosen drive.
    void Choose();
    // The box shows the chosen drive again.
    void ShowChosen();

    bool dropped_ = false;  // the list is open
    bool chosen_ = false;   // it closes with a choice (not cancelled)
};

}  // namespace win32
