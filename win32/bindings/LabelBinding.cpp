// Drawing of labels with DrawTextW: a single line, "&" shown as it is, the box clipping
// (a path elided in its middle instead, or any text shortened in its middle at word
// boundaries), a dark outline where asked, and their tooltips.
#include "win32/bindings/LabelBinding.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "toolkit/Label.h"
#include "toolkit/Shortening.h"
#include "win32/bindings/ChildBinding.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/Utf8.h"

namespace win32 {

// The handle stays owned by font_ and is good until a label with other font values or another DPI
// replaces it, or WindowGone drops it. Paint calls this every time, so an unchanged label costs a
// comparison rather than a new font.
HFONT LabelBinding::FontFor(const toolkit::Label& label, int dpi) {
    const toolkit::Font& f = label.TextFont();
    // An empty font_ fails this test too, so a font that could not be created, or was dropped by
    // WindowGone, is tried again at the next paint.
    if (font_ && f.Name == fontName_ && f.SizePoints == fontPoints_ && f.Bold == fontBold_ &&
        f.System == fontSystem_ && dpi == fontDpi_)
        return font_.Get();
    if (f.System) {
        // Of the label's own font settings only the bold flag counts here; its name and size are
        // not applied to the system font.
        LOGFONTW system = MessageFont(dpi);
        if (f.Bold) system.lfWeight = FW_BOLD;
        font_.Reset(CreateFontIndirectW(&system));
    } else {
        // A negative height asks for the character height: points at the window's DPI.
        const int height = -static_cast<int>(std::lround(static_cast<double>(f.SizePoints) * dpi / 72.0));
        // For example 9 points give -12 at 96 DPI (9 * 96 / 72) and -18 at 144 DPI.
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
    // Done before the early returns below, so that the tooltip follows the label even when its box
    // or caption is empty.
    SyncToolTip(label, ctx.twipsPerPixel);
    RECT box = PixelBox(label, ctx.twipsPerPixel);
    if (box.right <= box.left || box.bottom <= box.top) return;
    if (!label.Transparent()) {
        // An opaque label covers what lies under its box: its own colour, or else the
        // colour of what holds it.
        ScopedBrush brush(CreateSolidBrush(label.HasBackColor() ? ToColorRef(label.BackColor()) : ctx.backColor));
        FillRect(ctx.target, &box, brush.Get());
    }
    // The frame takes one pixel on each side; the box shrinks by it, so the text is placed,
    // measured and clipped inside the border.
    if (label.Border()) {
        FrameRect(ctx.target, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&box, -1, -1);
    }
    if (label.Caption().empty()) return;

    HFONT hfont = FontFor(label, ctx.dpi);
    // Selected before Shortened runs, because that measures with whatever font the context holds.
    // The stock font stands in when none could be made.
    SelectObjectScope select(ctx.target, hfont ? static_cast<HGDIOBJ>(hfont) : GetStockObject(DEFAULT_GUI_FONT));
    // The outline: a pixel at 96 DPI, as many more as the DPI is larger.
    const int outline = label.Outline() ? std::max(1, static_cast<int>(std::lround(ctx.dpi / 96.0))) : 0;
    const std::wstring text = label.MiddleEllipsis()
                                  ? Shortened(label.Caption(), ctx.target, box.right - box.left)
                                  : Widen(label.Caption());
    // Without this each DrawTextW would fill its background and wipe out the outline copies drawn
    // before it.
    SetBkMode(ctx.target, TRANSPARENT);
    UINT align = DT_LEFT;
    if (label.TextAlignment() == toolkit::Alignment::Center) align = DT_CENTER;
    if (label.TextAlignment() == toolkit::Alignment::Right) align = DT_RIGHT;
    const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | align | (label.PathEllipsis() ? DT_PATH_ELLIPSIS : 0);
    // The matching RestoreDC undoes the clipping and the text colour, so that neither reaches the
    // next control painted into this context.
    const int saved = SaveDC(ctx.target);
    IntersectClipRect(ctx.target, box.left, box.top, box.right, box.bottom);  // the outline too stays in the box
    if (outline > 0) {
        // The text in black at every offset around it, then itself over that.
        SetTextColor(ctx.target, RGB(0, 0, 0));
        // An outline of 1 draws 8 copies (3 by 3 without the centre); at 192 DPI it is 2 and draws
        // 24.
        for (int dy = -outline; dy <= outline; ++dy)
            for (int dx = -outline; dx <= outline; ++dx) {
                if (dx == 0 && dy == 0) continue;
                RECT at = box;
                OffsetRect(&at, dx, dy);
                DrawTextW(ctx.target, text.c_str(), static_cast<int>(text.size()), &at, format);
            }
    }
    SetTextColor(ctx.target, ToColorRef(label.ForeColor()));
    DrawTextW(ctx.target, text.c_str(), static_cast<int>(text.size()), &box, format);
    RestoreDC(ctx.target, saved);
}

std::wstring LabelBinding::Shortened(const std::string& caption, HDC dc, int width) {
    if (caption == shortCaption_ && width == shortWidth_ && font_.Get() == shortFont_) return shortText_;
    // A text whose measuring fails counts as too wide.
    auto fits = [dc, width](const std::string& text) {
        const std::wstring wide = Widen(text);
        SIZE size{};
        return GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size) && size.cx <= width;
    };
    shortCaption_ = caption;
    shortWidth_ = width;
    shortFont_ = font_.Get();
    shortText_ = Widen(toolkit::ShortenInMiddle(caption, fits));
    return shortText_;
}

void LabelBinding::StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) {
    // Paint is where the tool is otherwise kept up to date, so hiding must remove it here.
    if (!control.Shown()) RemoveTool();  // the next paint of a shown label registers it again
    if (NeedsRepaint(control, notice)) Repaint(control);
}

// The tool goes with its tooltip window, so it needs no message of its own; with toolWindow_
// cleared, a later SyncToolTip starts afresh.
void LabelBinding::WindowGone() {
    font_.Reset();
    tip_.Reset();
    toolWindow_ = nullptr;
}

// toolWindow_ is set only while a tool is registered, so calling this twice does no harm. Window
// and uId together identify the tool and must match those given to TTM_ADDTOOLW.
void LabelBinding::RemoveTool() {
    if (!tip_ || !toolWindow_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = toolWindow_;
    tool.uId = 1;
    SendMessageW(tip_.Get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    toolWindow_ = nullptr;
}

void LabelBinding::SyncToolTip(const toolkit::Label& label, float twipsPerPixel) {
    // The window that draws the label: its container's panel, or the form.
    POINT origin{0, 0};
    // Stays null when the container has no ChildBinding as its peer; the label then gets no
    // tooltip.
    HWND window = nullptr;
    if (const toolkit::Container* container = label.Parent()) {
        if (auto* holder = dynamic_cast<ChildBinding*>(container->Peer())) window = holder->ChildrenWindow(origin);
    } else {
        window = reinterpret_cast<HWND>(label.Owner().Handle());
    }
    const std::wstring text = Widen(label.ToolTipText());
    if (!window || text.empty()) {
        RemoveTool();
        return;
    }
    RECT box = PixelBox(label, twipsPerPixel);
    // A tool's rectangle is in client coordinates of its window: with an origin of (100, 40), a
    // box starting at (110, 45) becomes (10, 5).
    OffsetRect(&box, -origin.x, -origin.y);
    // Runs at every paint, so an unchanged tool is left alone.
    if (window == toolWindow_ && EqualRect(&box, &toolBox_) && text == toolText_) return;
    RemoveTool();
    if (!tip_) {
        static const bool registered = [] {
            INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
            return InitCommonControlsEx(&init) != FALSE;
        }();
        (void)registered;
        tip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   GetAncestor(window, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr));
        if (!tip_) return;
    }
    toolText_ = text;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The tooltip subclasses the window to see its mouse messages; nothing here has to relay them.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = window;
    // Labels in the same window can share this number because each binding has a tooltip window of
    // its own.
    tool.uId = 1;
    tool.rect = box;
    tool.lpszText = toolText_.data();
    // Recorded only on success: after a failure toolWindow_ stays null and the next paint tries
    // again.
    if (SendMessageW(tip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        toolWindow_ = window;
        toolBox_ = box;
    }
}

toolkit::Label* ClickableLabelAt(const std::vector<toolkit::Control*>& controls, const toolkit::Container* parent,
                                 POINT point, float twipsPerPixel) {
    // Walked from the back, since the later of two overlapping labels counts as the upper one.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        toolkit::Control* c = *it;
        if (c->Kind() != toolkit::ControlKind::Label || c->Parent() != parent || !c->Shown() || !c->Usable())
            continue;
        auto* label = static_cast<toolkit::Label*>(c);
        const RECT box = PixelBox(*label, twipsPerPixel);
        // A label without a handler is passed over, so a clickable one beneath it still gets the
        // click. PtInRect leaves out the right and bottom edges: a box from 10 to 50 takes 10 to
        // 49.
        if (label->OnClick && PtInRect(&box, point)) return label;
    }
    return nullptr;
}

}  // namespace win32
