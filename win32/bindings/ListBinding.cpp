// LISTBOX mirroring: a replaced list is filled with redraw off (a long one once the window
// shows, so that the window comes first), an added or removed entry is one LB_INSERTSTRING
// or LB_DELETESTRING, entries merged in refill it where it was scrolled to; LBN_SELCHANGE
// and LBN_DBLCLK are the user's. Over a list still filling the pointer shows it is busy.
#include "win32/bindings/ListBinding.h"

#include <commctrl.h>
#include <windowsx.h>

#include <vector>

#include "toolkit/ListBox.h"
#include "win32/platform/BusyCursor.h"
#include "win32/platform/ControlNames.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

// Lists longer than this that are filled while their window is still hidden (a long list
// from the settings) are filled once it shows: 400 000 entries take about 1.5 s.
constexpr int kFillLaterAbove = 1000;

// The arrow with the busy sign: the entries there can be used while more come.
HCURSOR FillingPointer() { return LoadCursorW(nullptr, IDC_APPSTARTING); }

}  // namespace

toolkit::ListBox& ListBinding::List() const { return static_cast<toolkit::ListBox&>(control_); }

HWND ListBinding::CreateControl(HWND parent, const RECT& box, UINT id) {
    DWORD style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
    if (List().Mode() == toolkit::SelectionMode::Extended) style |= LBS_EXTENDEDSEL;
    style |= ExtraStyle();
    return CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", style, box.left, box.top, box.right - box.left,
                           box.bottom - box.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void ListBinding::MirrorAll() {
    Refill();
    if (List().Filling()) MarkControlWindowFilling(Window(), true);
}

void ListBinding::Refill() {
    fillPending_ = List().ListCount() > kFillLaterAbove && !IsWindowVisible(GetAncestor(Window(), GA_ROOT));
    if (fillPending_) {
        SendMessageW(Window(), LB_RESETCONTENT, 0, 0);
        return;
    }
    FillItems();
    MirrorSelection();
}

void ListBinding::WindowShown() {
    if (!fillPending_ || !Window()) return;
    MirrorScope mirror(*this);
    Refill();
}

void ListBinding::Mirror(const toolkit::ChangeNotice& notice) {
    HWND list = Window();
    if (notice.What == toolkit::Change::Filling) {
        MarkControlWindowFilling(list, List().Filling());
        ShowFillingPointer();
        return;
    }
    // A fill still to come takes every change with it.
    if (fillPending_) {
        Refill();
        return;
    }
    switch (notice.What) {
    case toolkit::Change::Items:
        Refill();
        break;
    case toolkit::Change::ItemsMerged: {
        // A refill scrolls to the top; the user may be looking further down.
        const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        Refill();
        if (top > 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        break;
    }
    case toolkit::Change::ItemAdded:
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(notice.Index),
                     reinterpret_cast<LPARAM>(Widen(List().List(notice.Index)).c_str()));
        break;
    case toolkit::Change::ItemRemoved:
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(notice.Index), 0);
        break;
    case toolkit::Change::Selection:
        MirrorSelection();
        break;
    default:
        break;
    }
}

void ListBinding::FillItems() {
    BusyCursor busy;
    HWND list = Window();
    const auto& items = List().Items();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    size_t characters = 0;
    for (const std::string& item : items) characters += item.size() + 1;
    SendMessageW(list, LB_INITSTORAGE, items.size(), characters * sizeof(wchar_t));
    std::wstring text;  // one buffer for every entry: the list copies each
    for (const std::string& item : items) {
        BusyCursor::Progress();
        WidenInto(item, text);
        // Straight to the list's own procedure: the subclass above it would only pass the
        // message on, and under Wine that doubles the cost of a long fill.
        CallOriginal(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void ListBinding::MirrorSelection() {
    HWND list = Window();
    const toolkit::ListBox& box = List();
    if (box.Mode() == toolkit::SelectionMode::Single) {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(box.ListIndex()), 0);
        return;
    }
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (int i : box.SelectedIndices()) SendMessageW(list, LB_SETSEL, TRUE, i);
    if (box.ListIndex() >= 0) SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(box.ListIndex()), FALSE);
}

bool ListBinding::OnCommand(int code, LRESULT&) {
    HWND list = Window();
    toolkit::ListBox& box = List();
    if (code == LBN_SELCHANGE) {
        if (box.Mode() == toolkit::SelectionMode::Single) {
            box.UserSelected(static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)), {});
            return true;
        }
        const int count = static_cast<int>(SendMessageW(list, LB_GETSELCOUNT, 0, 0));
        std::vector<int> selected(static_cast<size_t>(count > 0 ? count : 0));
        if (count > 0) SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(selected.data()));
        box.UserSelected(static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0)), selected);
        return true;
    }
    if (code == LBN_DBLCLK) {
        DoubleClicked();
        return true;
    }
    return false;
}

void ListBinding::DoubleClicked() {
    if (List().OnDblClick) List().OnDblClick();
}

bool ListBinding::OnDialogKey(WPARAM virtualKey) { return List().KeyDown(static_cast<int>(virtualKey), KeyShiftState()); }

void ListBinding::ShowFillingPointer() {
    POINT p;
    HWND list = Window();
    if (!GetCursorPos(&p) || WindowFromPoint(p) != list) return;
    if (List().Filling()) {
        SetCursor(FillingPointer());
        return;
    }
    // As a move of the pointer would: the list's own pointer again.
    SendMessageW(list, WM_SETCURSOR, reinterpret_cast<WPARAM>(list), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

bool ListBinding::OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_SETCURSOR && List().Filling() && LOWORD(lp) == HTCLIENT) {
        SetCursor(FillingPointer());
        result = TRUE;
        return true;
    }
    int button = 0;
    if (msg == WM_LBUTTONUP) button = toolkit::LeftButton;
    if (msg == WM_RBUTTONUP) button = toolkit::RightButton;
    if (msg == WM_MBUTTONUP) button = toolkit::MiddleButton;
    if (!button || !List().OnMouseUp) return false;
    // The list finishes its own handling of the release first, as a click would.
    result = CallOriginal(msg, wp, lp);
    // The button message carries Shift and Ctrl itself.
    int shift = KeyShiftState() & toolkit::AltMask;
    if (wp & MK_SHIFT) shift |= toolkit::ShiftMask;
    if (wp & MK_CONTROL) shift |= toolkit::CtrlMask;
    const float tpp = TwipsPerPixel();
    List().OnMouseUp(button, shift, static_cast<float>(GET_X_LPARAM(lp)) * tpp,
                     static_cast<float>(GET_Y_LPARAM(lp)) * tpp);
    return true;
}

}  // namespace win32
