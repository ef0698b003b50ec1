// The face of a window's song player, drawn by the window that holds it: a small push
// button with a play triangle. It takes no input: a click over it goes to whatever lies
// above it (the options window's click label).
#pragma once

#include "win32/bindings/ControlBinding.h"

namespace win32 {

class MediaPlayerBinding : public ControlBinding {
public:
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override {
        if (NeedsRepaint(control, notice)) Repaint(control);
    }
    Layer PaintLayer() const override { return Pictures; }
    void Paint(toolkit::Control& control, const PaintContext& ctx) override;
};

}  // namespace win32
