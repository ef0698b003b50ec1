// The player's face: DrawFrameControl's push button and a triangle in the text colour.
#include "win32/bindings/MediaPlayerBinding.h"

#include <algorithm>

#include "win32/platform/Scoped.h"

namespace win32 {

void MediaPlayerBinding::Paint(toolkit::Control& control, const PaintContext& ctx) {
    RECT box = PixelBox(control, ctx.twipsPerPixel);
    const int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0) return;
    DrawFrameControl(ctx.target, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (control.Usable() ? 0 : DFCS_INACTIVE));
    // A play triangle, half the face's height, pointing right.
    const int side = std::max(3, std::min(width, height) / 2);
    const int left = box.left + (width - side * 3 / 4) / 2, top = box.top + (height - side) / 2;
    const POINT triangle[] = {{left, top}, {left + side * 3 / 4, top + side / 2}, {left, top + side}};
    const COLORREF colour = GetSysColor(control.Usable() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    ScopedBrush brush(CreateSolidBrush(colour));
    ScopedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    SelectObjectScope selectBrush(ctx.target, brush.Get());
    SelectObjectScope selectPen(ctx.target, pen.Get());
    Polygon(ctx.target, triangle, 3);
}

}  // namespace win32
