// COMBOBOX mirroring for drive lists. The window's height includes the dropped list;
// the closed height is fitted to the box through the selection field's item height. The
// arrow keys only move the choice shown; it is made when the dropped list closes with a
// choice (a click on an entry, Enter) or by Enter on the closed box. The system reports
// every arrow key with the same notices as a choice (CBN_SELENDOK, CBN_SELCHANGE), so the
// binding tells them apart by whether the list is dropped.
#include "win32/bindings/DriveListBinding.h"

#include <algorithm>

#include "toolkit/DriveListBox.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

constexpr int kDroppedItems = 8;

const toolkit::DriveListBox& Drives(const toolkit::Control& c) { return static_cast<const toolkit::DriveListBox&>(c); }

}  // namespace

HWND DriveListBinding::CreateControl(HWND parent, const RECT& box, UINT id) {
    return CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS,
                           box.left, box.top, box.right - box.left, box.bottom - box.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

RECT DriveListBinding::Box(POINT origin) const {
    RECT box = ChildBinding::Box(origin);
    box.bottom += kDroppedItems * ScaleFrom96(16, host_.Dpi());
    return box;
}

void DriveListBinding::MirrorAll() {
    FillItems();
    FitClosedHeight();
}

void DriveListBinding::Relayout() {
    ChildBinding::Relayout();
    FitClosedHeight();
}

void DriveListBinding::Mirror(const toolkit::ChangeNotice& notice) {
    switch (notice.What) {
    case toolkit::Change::Items:
    case toolkit::Change::ItemAdded:
    case toolkit::Change::ItemRemoved:
        FillItems();
        break;
    case toolkit::Change::Selection:
        SendMessageW(Window(), CB_SETCURSEL, static_cast<WPARAM>(Drives(control_).ListIndex()), 0);
        break;
    case toolkit::Change::Bounds:  // moved and sized already
        FitClosedHeight();
        break;
    default:
        break;
    }
}

void DriveListBinding::FillItems() {
    HWND combo = Window();
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : Drives(control_).Items())
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(Drives(control_).ListIndex()), 0);
}

void DriveListBinding::FitClosedHeight() {
    HWND combo = Window();
    const RECT box = PixelBox(control_, TwipsPerPixel());
    const int want = box.bottom - box.top;
    RECT closed;
    GetWindowRect(combo, &closed);
    const int field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int height = field + want - (closed.bottom - closed.top);
    if (height > 0 && height != field) SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
}

bool DriveListBinding::OnCommand(int code, LRESULT&) {
    switch (code) {
    case CBN_DROPDOWN:
        dropped_ = true;
        chosen_ = false;
        return true;
    case CBN_SELENDOK:
        if (dropped_) chosen_ = true;
        return true;
    case CBN_SELENDCANCEL:
        if (dropped_) chosen_ = false;
        return true;
    case CBN_CLOSEUP:
        dropped_ = false;
        if (chosen_)
            Choose();
        else
            ShowChosen();
        return true;
    case CBN_KILLFOCUS:
        // Passed over by the arrow keys and left: the drive chosen shows again.
        if (!dropped_) ShowChosen();
        return true;
    default:
        return false;
    }
}

bool DriveListBinding::OnDialogKey(WPARAM virtualKey) {
    if (virtualKey != VK_RETURN || dropped_) return false;
    Choose();
    return true;
}

void DriveListBinding::Choose() {
    auto& drives = static_cast<toolkit::DriveListBox&>(control_);
    drives.UserChose(static_cast<int>(SendMessageW(Window(), CB_GETCURSEL, 0, 0)));
}

void DriveListBinding::ShowChosen() {
    MirrorScope mirror(*this);
    SendMessageW(Window(), CB_SETCURSEL, static_cast<WPARAM>(Drives(control_).ListIndex()), 0);
}

}  // namespace win32
