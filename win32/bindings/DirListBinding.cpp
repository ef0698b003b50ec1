// Drawing of the directory list's entries, with folder icons drawn in GDI at the window's
// DPI (a tab and a body; an open folder's front leans forward), and opening entries.
#include "win32/bindings/DirListBinding.h"

#include <algorithm>

#include "toolkit/DirListBox.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

constexpr COLORREF kFolderFill = RGB(0xF4, 0xD0, 0x60);
constexpr COLORREF kFolderFront = RGB(0xFC, 0xE4, 0x94);
constexpr COLORREF kFolderEdge = RGB(0x80, 0x60, 0x10);

// A 16 x 16 folder at 96 DPI, scaled; its corner at (x, y).
void DrawFolder(HDC dc, int x, int y, int dpi, bool open) {
    auto px = [dpi](int v) { return ScaleFrom96(v, dpi); };
    ScopedGdi<HPEN> pen(CreatePen(PS_SOLID, std::max(1, px(1)), kFolderEdge));
    ScopedBrush fill(CreateSolidBrush(kFolderFill));
    ScopedBrush front(CreateSolidBrush(kFolderFront));
    // These scopes are declared after the pen and brushes, so they end first: GDI objects must not
    // be deleted while a DC still has them selected.
    SelectObjectScope selectPen(dc, pen.Get());
    SelectObjectScope selectBrush(dc, fill.Get());
    // The back with its tab.
    const POINT back[] = {{x + px(1), y + px(3)},  {x + px(6), y + px(3)},  {x + px(7), y + px(4)},
                          {x + px(14), y + px(4)}, {x + px(14), y + px(14)}, {x + px(1), y + px(14)}};
    Polygon(dc, back, 6);
    SelectObject(dc, front.Get());
    if (open) {
        // The front, tilted open.
        const POINT lid[] = {{x + px(3), y + px(7)}, {x + px(16), y + px(7)}, {x + px(14), y + px(14)},
                             {x + px(1), y + px(14)}};
        Polygon(dc, lid, 4);
    } else {
        // The closed front spans the same 1 to 14 as the back, while the open one has its top edge
        // moved right, to 3 to 16.
        const POINT lid[] = {{x + px(1), y + px(6)}, {x + px(14), y + px(6)}, {x + px(14), y + px(14)},
                             {x + px(1), y + px(14)}};
        Polygon(dc, lid, 4);
    }
}

}  // namespace

void DirListBinding::MirrorAll() {
    SetItemHeight();
    ListBinding::MirrorAll();
}

// A DPI change comes through here and alters both the font and the icon size, so the row height is
// measured again.
void DirListBinding::Relayout() {
    ListBinding::Relayout();
    SetItemHeight();
}

void DirListBinding::SetItemHeight() {
    HWND list = Window();
    // A control not shown yet may have no window, though Relayout runs for it too.
    if (!list) return;
    WindowDc dc(list);
    // A window's DC starts with the system font, so the dialog font has to be selected before
    // measuring.
    SelectObjectScope font(dc.Get(), host_.DialogFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    const int icon = ScaleFrom96(16, host_.Dpi());
    // The taller of text and icon, plus a margin: at 96 DPI a 15 pixel font gives max(15, 16) + 2
    // = 18.
    const int height = std::max<int>(metrics.tmHeight, icon) + ScaleFrom96(2, host_.Dpi());
    SendMessageW(list, LB_SETITEMHEIGHT, 0, height);
}

bool DirListBinding::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const auto& dirs = static_cast<const toolkit::DirListBox&>(control_);
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const int index = static_cast<int>(item.itemID);
    // An empty list can still ask for drawing when it has the focus, with itemID -1; then only the
    // background and focus rectangle are drawn.
    if (index >= 0 && index < dirs.ListCount()) {
        const int dpi = host_.Dpi();
        const int step = ScaleFrom96(10, dpi);
        const int icon = ScaleFrom96(16, dpi);
        // At 96 DPI an entry of depth 2 has its icon at 2 + 2 * 10 = 22 from the row's left and
        // its name at 22 + 16 + 4 = 42.
        const int x = item.rcItem.left + ScaleFrom96(2, dpi) + dirs.Depth(index) * step;
        const int height = item.rcItem.bottom - item.rcItem.top;
        // Entries up to the current one get open folders: with CurrentEntry 2, rows 0 to 2 are
        // open and row 3 on closed.
        DrawFolder(dc, x, item.rcItem.top + (height - icon) / 2, dpi, index <= dirs.CurrentEntry());
        RECT text = item.rcItem;
        text.left = x + icon + ScaleFrom96(4, dpi);
        const std::wstring name = Widen(dirs.EntryName(index));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // Drawn last because it inverts the pixels already there.
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
    return true;
}

void DirListBinding::DoubleClicked() {
    auto& dirs = static_cast<toolkit::DirListBox&>(control_);
    // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected.
    const int index = static_cast<int>(SendMessageW(Window(), LB_GETCURSEL, 0, 0));
    if (index >= 0) dirs.Open(index);
}

bool DirListBinding::OnDialogKey(WPARAM virtualKey) {
    if (virtualKey != VK_RETURN) return ListBinding::OnDialogKey(virtualKey);
    // Enter counts as handled even with nothing selected, so the dialog handling in FormWindow
    // never sees it.
    DoubleClicked();
    return true;
}

bool DirListBinding::OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg != WM_CHAR) return ListBinding::OnControlMessage(msg, wp, lp, result);
    // The list's own search would match the entries' full paths, which all begin alike:
    // the letters typed go to the names instead. A pause of a second starts a new run.
    const auto unit = static_cast<wchar_t>(wp);
    // Half a surrogate pair cannot be converted alone, and a space only counts inside a run, as in
    // "my f".
    if (unit < L' ' || IS_HIGH_SURROGATE(unit) || IS_LOW_SURROGATE(unit) || (unit == L' ' && typed_.empty()))
        return false;
    const DWORD now = static_cast<DWORD>(GetMessageTime());
    // Unsigned subtraction survives the message clock wrapping: from 0xFFFFFF00 to 0x100 is 512
    // ms, still the same run.
    if (now - lastTyped_ > TypingPauseMs) typed_.clear();
    lastTyped_ = now;
    typed_ += Narrow(&unit, 1);
    static_cast<toolkit::DirListBox&>(control_).TypeAhead(typed_);
    result = 0;
    return true;
}

}  // namespace win32
