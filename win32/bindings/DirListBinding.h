// A toolkit directory list as an owner-drawn LISTBOX in the classic look: the drive root
// and each directory on the way down with an open folder, each one indented a step
// further, the shown directory's subdirectories with closed folders. A double-click or
// Enter opens the highlighted entry.
#pragma once

#include "win32/bindings/ListBinding.h"

namespace win32 {

class DirListBinding : public ListBinding {
public:
    using ListBinding::ListBinding;
    bool OnDialogKey(WPARAM virtualKey) override;
    void Relayout() override;

protected:
    DWORD ExtraStyle() const override { return LBS_OWNERDRAWFIXED; }
    void MirrorAll() override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    void DoubleClicked() override;

private:
    void SetItemHeight();
};

}  // namespace win32
