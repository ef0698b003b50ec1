// Drawing of labels with DrawTextW: a single line, "&" shown as it is, the box clipping.
#include "win32/bindings/LabelBinding.h"

#include <cmath>

#include "toolkit/Label.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/Utf8.h"

namespace win32 {

HFONT LabelBinding::FontFor(const toolkit::Label& label, int dpi) {
    const toolkit::Font& f = label.TextFont();
    if (font_ && f.Name == fontName_ && f.SizePoints == fontPoints_ && f.Bold == fontBold_ &&
        f.System == fontSystem_ && dpi == fontDpi_)
        return font_.Get();
    if (f.System) {
        LOGFONTW system = MessageFont(dpi);
        if (f.Bold) system.lfWeight = FW_BOLD;
        font_.Reset(CreateFontIndirectW(&system));
    } else {
        // A negative height asks for the character height: points at the window's DPI.
        const int height = -static_cast<int>(std::lround(static_cast<double>(f.SizePoints) * dpi / 72.0));
        font_.Reset(CreateFontW(height, 0, 0, 0, f.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_DONTCARE, Widen(f.Name).c_str()));
    }
    fontName_ = f.Name;
    fontPoints_ = f.SizePoints;
    fontBold_ = f.Bold;
    fontSystem_ = f.System;
    fontDpi_ = dpi;
    return font_.Get();
}

void LabelBinding::Paint(toolkit::Control& control, const PaintContext& ctx) {
    auto& label = static_cast<toolkit::Label&>(control);
    RECT box = PixelBox(label, ctx.twipsPerPixel);
    if (box.right <= box.left || box.bottom <= box.top) return;
    if (!label.Transparent()) {
        // An opaque label covers what lies under its box: its own colour, or else the
        // colour of what holds it.
        ScopedBrush brush(CreateSolidBrush(label.HasBackColor() ? ToColorRef(label.BackColor()) : ctx.backColor));
        FillRect(ctx.target, &box, brush.Get());
    }
    if (label.Border()) {
        FrameRect(ctx.target, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&box, -1, -1);
    }
    const std::wstring text = Widen(label.Caption());
    if (text.empty()) return;

    HFONT hfont = FontFor(label, ctx.dpi);
    SelectObjectScope select(ctx.target, hfont ? static_cast<HGDIOBJ>(hfont) : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(ctx.target, ToColorRef(label.ForeColor()));
    SetBkMode(ctx.target, TRANSPARENT);
    UINT align = DT_LEFT;
    if (label.TextAlignment() == toolkit::Alignment::Center) align = DT_CENTER;
    if (label.TextAlignment() == toolkit::Alignment::Right) align = DT_RIGHT;
    DrawTextW(ctx.target, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_NOPREFIX | DT_TOP | align);
}

toolkit::Label* ClickableLabelAt(const std::vector<toolkit::Control*>& controls, const toolkit::Container* parent,
                                 POINT point, float twipsPerPixel) {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        toolkit::Control* c = *it;
        if (c->Kind() != toolkit::ControlKind::Label || c->Parent() != parent || !c->Shown() || !c->Usable())
            continue;
        auto* label = static_cast<toolkit::Label*>(c);
        const RECT box = PixelBox(*label, twipsPerPixel);
        if (label->OnClick && PtInRect(&box, point)) return label;
    }
    return nullptr;
}

}  // namespace win32
