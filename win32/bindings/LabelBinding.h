// A toolkit label drawn by the window that holds it (the form, or a container's panel):
// one line of text in the label's font and colour, an opaque label's back colour, its
// border, clipped to the label's box, a path with its middle elided or a text shortened in
// its middle, outlined where asked. A label with a click handler takes the clicks on its
// box; one with a tooltip shows it over its box.
#pragma once

#include <string>
#include <vector>

#include "win32/bindings/ControlBinding.h"
#include "win32/platform/Scoped.h"

namespace toolkit {
class Label;
}

namespace win32 {

class LabelBinding : public ControlBinding {
public:
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override;
    Layer PaintLayer() const override { return Texts; }
    void Paint(toolkit::Control& control, const PaintContext& ctx) override;
    void WindowGone() override;

private:
    HFONT FontFor(const toolkit::Label& label, int dpi);
    // caption shortened in its middle to width pixels in the font selected into dc; the
    // last one is kept, since a fade draws the same caption at every step.
    std::wstring Shortened(const std::string& caption, HDC dc, int width);
    // The tooltip's tool over the label's box in the window that draws it, as the label
    // now stands (none while it is hidden or has no tooltip).
    void SyncToolTip(const toolkit::Label& label, float twipsPerPixel);
    void RemoveTool();

    // The font held, and what it was made for.
    ScopedFont font_;
    std::string fontName_;
    float fontPoints_ = 0;
    bool fontBold_ = false;
    bool fontSystem_ = false;
    int fontDpi_ = 0;

    // The caption last shortened, for what width and font, and what it came to.
    std::string shortCaption_;
    int shortWidth_ = -1;
    HFONT shortFont_ = nullptr;
    std::wstring shortText_;

    // The tooltip, made when first needed, and its one tool as last registered.
    ScopedWindow tip_;
    HWND toolWindow_ = nullptr;
    RECT toolBox_{};
    std::wstring toolText_;
};

// The topmost shown label among controls that lies directly in parent (null: on the
// form), has a click handler and covers point (pixels from parent's corner); or null.
toolkit::Label* ClickableLabelAt(const std::vector<toolkit::Control*>& controls, const toolkit::Container* parent,
                                 POINT point, float twipsPerPixel);

}  // namespace win32
