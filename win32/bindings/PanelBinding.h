// Containers (frames, tab pages) as real child windows, "panels": a panel holds the real
// controls of the container's children, paints the children the window draws itself
// (labels, images) clipped to its box, and passes a click on a label that takes clicks to
// that label.
#pragma once

#include "win32/bindings/ChildBinding.h"

namespace toolkit {
class Label;
}

namespace win32 {

class PanelBinding : public ChildBinding {
public:
    using ChildBinding::ChildBinding;

    HWND ChildrenWindow(POINT& origin) override {
        origin = ChildOrigin();
        return Window();
    }
    void RepaintChildren() override;
    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override;

protected:
    HWND CreateControl(HWND parent, const RECT& box, UINT id) override;
    void Mirror(const toolkit::ChangeNotice& notice) override;
    // Where the children's boxes start, in pixels from the panel's own corner.
    virtual POINT ChildOrigin() const { return POINT{0, 0}; }
    // Draws what the container shows under its children (a frame's edge and caption).
    virtual void PaintDecoration(HDC /*dc*/, const RECT& /*client*/) {}

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void PaintInto(HWND hwnd, HDC dc);
    toolkit::Label* LabelAt(LPARAM point) const;

    toolkit::Label* pressed_ = nullptr;  // the clickable label a left press went down on
};

}  // namespace win32
