// What a form window asks of the bindings of its controls: drawing for the controls
// the form paints itself, the timer message for timers, and letting go of resources
// when the window goes.
#pragma once

#include <windows.h>

#include <cmath>
#include <cstdint>

#include <vector>

#include "toolkit/Control.h"
#include "toolkit/Form.h"

namespace win32 {

// One paint of a form, into its back buffer.
struct PaintContext {
    HDC target;      // the back buffer
    HDC source;      // a spare memory DC for blitting bitmaps from
    float twipsPerPixel;
    int dpi;
    COLORREF backColor;
};

// 0xRRGGBB as the toolkit holds colours, to a GDI colour.
inline COLORREF ToColorRef(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A control's box in whole pixels, each edge rounded to the nearest pixel.
inline RECT PixelBox(const toolkit::Control& c, float twipsPerPixel) {
    auto px = [twipsPerPixel](float twips) {
        return static_cast<LONG>(std::lround(static_cast<double>(twips) / twipsPerPixel));
    };
    const LONG left = px(c.Left()), top = px(c.Top());
    return RECT{left, top, left + px(c.Width()), top + px(c.Height())};
}

class ControlBinding : public toolkit::ControlPeer {
public:
    // Whether the form must draw again after this change of a control it paints: it is
    // shown, or it was just hidden (its last drawing must go).
    static bool NeedsRepaint(const toolkit::Control& control, const toolkit::ChangeNotice& notice) {
        return control.Shown() || notice.What == toolkit::Change::Visible;
    }
    // Asks the window that draws the control (its form, or the panel of its container)
    // to draw again.
    static void Repaint(const toolkit::Control& control);
    // A container's binding: a control it holds and draws changed.
    virtual void RepaintChildren() {}

    // Drawing order of the controls the form paints: lower layers first.
    enum Layer { NotDrawn = -1, Pictures = 0, Texts = 1 };
    virtual Layer PaintLayer() const { return NotDrawn; }
    virtual void Paint(toolkit::Control& /*control*/, const PaintContext& /*ctx*/) {}
    // True when timer id belongs to this binding; the control then gets its tick.
    virtual bool OnTimer(UINT_PTR /*id*/, toolkit::Control& /*control*/) { return false; }
    // The window is gone: give back everything held for it.
    virtual void WindowGone() {}
    // The window has just been shown and painted for the first time.
    virtual void WindowShown() {}
    // Brings what the control draws up to date with its state (a picture's decode started,
    // taken from what was prepared, or cancelled). The form window runs it, for every
    // binding, once the message that asked for it (ControlHost::RequestUpdate) is handled:
    // never inside a handler, where the control passes through states never drawn.
    virtual void Update() {}
    // Whether what the control is to draw now is still being made (a picture decoding, or
    // its size read while the image waits hidden): the window then keeps its last frame
    // until it is there.
    virtual bool Waiting() const { return false; }
};

// Paints the shown controls of controls that lie directly in parent (null: on the form
// itself), pictures first, then texts; or those of one layer.
void PaintDrawnControls(const std::vector<toolkit::Control*>& controls, const toolkit::Container* parent,
                        const PaintContext& ctx);
void PaintDrawnLayer(const std::vector<toolkit::Control*>& controls, const toolkit::Container* parent,
                     const PaintContext& ctx, ControlBinding::Layer layer);

}  // namespace win32
