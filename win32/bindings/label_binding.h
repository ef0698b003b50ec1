// A toolkit label drawn by its form: one line of text in the label's font and colour,
// clipped to the label's box.
#pragma once

#include <string>

#include "win32/bindings/control_binding.h"
#include "win32/scoped.h"

namespace win32 {

class LabelBinding : public ControlBinding {
public:
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override {
        if (NeedsRepaint(control, notice)) Repaint(control);
    }
    Layer PaintLayer() const override { return Texts; }
    void Paint(toolkit::Control& control, const PaintContext& ctx) override;
    void WindowGone() override { font_.Reset(); }

private:
    HFONT FontFor(const std::string& name, float points, bool bold, int dpi);

    // The font held, and what it was made for.
    ScopedFont font_;
    std::string fontName_;
    float fontPoints_ = 0;
    bool fontBold_ = false;
    int fontDpi_ = 0;
};

}  // namespace win32
