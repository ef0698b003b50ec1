// BS_RADIOBUTTON (not the automatic kind: the toolkit decides what is selected);
// BN_CLICKED is the user's click.
#include "win32/bindings/OptionButtonBinding.h"

#include "toolkit/OptionGroup.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

toolkit::OptionButton& Option(toolkit::Control& c) { return static_cast<toolkit::OptionButton&>(c); }

}  // namespace

HWND OptionButtonBinding::CreateControl(HWND parent, const RECT& box, UINT id) {
    return CreateWindowExW(0, L"BUTTON", Widen(control_.Caption()).c_str(), WS_CHILD | BS_RADIOBUTTON, box.left,
                           box.top, box.right - box.left, box.bottom - box.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void OptionButtonBinding::MirrorAll() { MirrorCheck(); }

void OptionButtonBinding::Mirror(const toolkit::ChangeNotice& notice) {
    if (notice.What == toolkit::Change::Checked) MirrorCheck();
    if (notice.What == toolkit::Change::Caption) SetWindowTextW(Window(), Widen(control_.Caption()).c_str());
}

void OptionButtonBinding::MirrorCheck() {
    HWND button = Window();
    const bool on = Option(control_).Value();
    SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    SetWindowLongPtrW(button, GWL_STYLE, on ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
}

bool OptionButtonBinding::OnCommand(int code, LRESULT&) {
    if (code != BN_CLICKED) return false;
    Option(control_).UserClicked();
    return true;
}

bool OptionButtonBinding::OnDialogKey(WPARAM virtualKey) {
    int step = 0;
    if (virtualKey == VK_DOWN || virtualKey == VK_RIGHT) step = 1;
    if (virtualKey == VK_UP || virtualKey == VK_LEFT) step = -1;
    if (!step) return false;
    toolkit::OptionGroup& group = Option(control_).Group();
    const int count = group.Count();
    for (int n = 1; n < count; ++n) {
        const int index = ((Option(control_).Index() + step * n) % count + count) % count;
        toolkit::OptionButton& next = group(index);
        auto* binding = dynamic_cast<ChildBinding*>(next.Peer());
        if (!next.Usable() || !next.Shown() || !binding || !binding->Window()) continue;
        SetFocus(binding->Window());
        next.UserClicked();
        break;
    }
    return true;
}

}  // namespace win32
