// Drawing of labels with DrawTextW: a single line, "&" shown as it is, the box clipping.
#include "win32/bindings/label_binding.h"

#include <cmath>

#include "toolkit/Label.h"
#include "win32/utf8.h"

namespace win32 {

HFONT LabelBinding::FontFor(const std::string& name, float points, bool bold, int dpi) {
    if (font_ && name == fontName_ && points == fontPoints_ && bold == fontBold_ && dpi == fontDpi_)
        return font_.Get();
    // A negative height asks for the character height: points at the window's DPI.
    const int height = -static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0));
    font_.Reset(CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(name).c_str()));
    fontName_ = name;
    fontPoints_ = points;
    fontBold_ = bold;
    fontDpi_ = dpi;
    return font_.Get();
}

void LabelBinding::Paint(toolkit::Control& control, const PaintContext& ctx) {
    auto& label = static_cast<toolkit::Label&>(control);
    RECT box = PixelBox(label, ctx.twipsPerPixel);
    if (box.right <= box.left || box.bottom <= box.top) return;
    if (!label.Transparent()) {
        // An opaque label covers what lies under its box with the form's colour.
        ScopedBrush brush(CreateSolidBrush(ctx.backColor));
        FillRect(ctx.target, &box, brush.Get());
    }
    const std::wstring text = Widen(label.Caption());
    if (text.empty()) return;

    const toolkit::Font& font = label.TextFont();
    HFONT hfont = FontFor(font.Name, font.SizePoints, font.Bold, ctx.dpi);
    SelectObjectScope select(ctx.target, hfont ? static_cast<HGDIOBJ>(hfont)
                                               : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(ctx.target, ToColorRef(label.ForeColor()));
    SetBkMode(ctx.target, TRANSPARENT);
    DrawTextW(ctx.target, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
}

}  // namespace win32
