// The player's face: DrawFrameControl's push button, pressed or not, a play triangle (or,
// while a song plays, a stop square) in the text colour and the focus rectangle when it
// has the focus.
#include "win32/bindings/MediaPlayerBinding.h"

#include <algorithm>

#include "toolkit/MediaPlayer.h"
#include "win32/platform/Scoped.h"

namespace win32 {

HWND MediaPlayerBinding::CreateControl(HWND parent, const RECT& box, UINT id) {
    return CreateWindowExW(0, L"BUTTON", L"Play", WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, box.left, box.top,
                           box.right - box.left, box.bottom - box.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

bool MediaPlayerBinding::OnCommand(int code, LRESULT&) {
    if (code != BN_CLICKED) return false;
    static_cast<toolkit::MediaPlayer&>(control_).Click();
    return true;
}

void MediaPlayerBinding::Mirror(const toolkit::ChangeNotice& notice) {
    // The play state changed: the face shows it.
    if (notice.What == toolkit::Change::Look) InvalidateRect(Window(), nullptr, FALSE);
}

bool MediaPlayerBinding::OnDialogKey(WPARAM virtualKey) {
    // Enter presses it as Space does (an owner-drawn button is no default button).
    if (virtualKey != VK_RETURN) return false;
    SendMessageW(Window(), BM_CLICK, 0, 0);
    return true;
}

bool MediaPlayerBinding::OnDrawItem(const DRAWITEMSTRUCT& item) {
    RECT box = item.rcItem;
    const int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0) return true;
    const bool usable = !(item.itemState & ODS_DISABLED);
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    DrawFrameControl(item.hDC, &box, DFC_BUTTON,
                     DFCS_BUTTONPUSH | (usable ? 0 : DFCS_INACTIVE) | (pressed ? DFCS_PUSHED : 0));
    // A play triangle, half the face's height, pointing right, or a stop square of that
    // height while a song plays; a pressed face moves it.
    const int side = std::max(3, std::min(width, height) / 2);
    const int shift = pressed ? 1 : 0;
    const bool playing = static_cast<toolkit::MediaPlayer&>(control_).Playing();
    const int glyphWidth = playing ? side : side * 3 / 4;
    const int left = box.left + (width - glyphWidth) / 2 + shift, top = box.top + (height - side) / 2 + shift;
    const COLORREF colour = GetSysColor(usable ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    ScopedBrush brush(CreateSolidBrush(colour));
    ScopedGdi<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    SelectObjectScope selectBrush(item.hDC, brush.Get());
    SelectObjectScope selectPen(item.hDC, pen.Get());
    if (playing) {
        Rectangle(item.hDC, left, top, left + side, top + side);
    } else {
        const POINT triangle[] = {{left, top}, {left + side * 3 / 4, top + side / 2}, {left, top + side}};
        Polygon(item.hDC, triangle, 3);
    }
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = box;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(item.hDC, &focus);
    }
    return true;
}

}  // namespace win32
