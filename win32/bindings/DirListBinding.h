// A toolkit directory list as an owner-drawn LISTBOX in the classic look: the drive root
// and each directory on the way down with an open folder, each one indented a step
// further, the shown directory's subdirectories with closed folders. A double-click or
// Enter opens the highlighted entry; letters typed move to the next folder of that name.
#pragma once

#include <string>

#include "win32/bindings/ListBinding.h"

namespace win32 {

class DirListBinding : public ListBinding {
public:
    using ListBinding::ListBinding;
    // Letters typed no further apart than this (by their messages' times) make one run
    // of type-ahead; a longer pause starts a new run.
    static constexpr DWORD TypingPauseMs = 1000;

    bool OnDialogKey(WPARAM virtualKey) override;
    void Relayout() override;

protected:
    DWORD ExtraStyle() const override { return LBS_OWNERDRAWFIXED; }
    void MirrorAll() override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void DoubleClicked() override;

private:
    void SetItemHeight();

    std::string typed_;     // the letters of the run of typing
    DWORD lastTyped_ = 0;   // when its last letter came (message time)
};

}  // namespace win32
