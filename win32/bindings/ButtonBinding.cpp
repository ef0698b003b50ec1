// BUTTON mirroring for push buttons; BN_CLICKED is the user's press.
#include "win32/bindings/ButtonBinding.h"

#include "toolkit/Button.h"
#include "win32/platform/Utf8.h"

namespace win32 {

HWND ButtonBinding::CreateControl(HWND parent, const RECT& box, UINT id) {
    return CreateWindowExW(0, L"BUTTON", Widen(control_.Caption()).c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON,
                           box.left, box.top, box.right - box.left, box.bottom - box.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void ButtonBinding::Mirror(const toolkit::ChangeNotice& notice) {
    if (notice.What == toolkit::Change::Caption) SetWindowTextW(Window(), Widen(control_.Caption()).c_str());
}

bool ButtonBinding::OnCommand(int code, LRESULT&) {
    if (code != BN_CLICKED) return false;
    static_cast<toolkit::Button&>(control_).Click();
    return true;
}

bool ButtonBinding::OnDialogKey(WPARAM virtualKey) {
    // Enter presses the button that has the focus (the window has no default button).
    if (virtualKey != VK_RETURN) return false;
    SendMessageW(Window(), BM_CLICK, 0, 0);
    return true;
}

}  // namespace win32
