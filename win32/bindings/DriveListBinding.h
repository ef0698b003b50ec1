// A toolkit drive list as a drop-down list COMBOBOX: each drive by letter and volume
// label, the chosen one shown; choosing another is the list's UserChose.
#pragma once

#include "win32/bindings/ChildBinding.h"

namespace win32 {

class DriveListBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;
    void Relayout() override;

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
};

}  // namespace win32
