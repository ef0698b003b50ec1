// The face of a window's song player as a real owner-drawn BUTTON: a small push button
// with a play triangle (a stop square while a song plays), in the Tab order, pressed by a
// click, Space or Enter, which is the player's Click.
#pragma once

#include "win32/bindings/ChildBinding.h"

namespace win32 {

class MediaPlayerBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;
    bool OnDialogKey(WPARAM virtualKey) override;

protected:
    HWND CreateControl(HWND parent, const RECT& box, UINT id) override;
    bool OnCommand(int code, LRESULT& result) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    void Mirror(const toolkit::ChangeNotice& notice) override;
};

}  // namespace win32
