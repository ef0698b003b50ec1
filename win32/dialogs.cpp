// Message boxes with OK only, and the input box.
#include "win32/dialogs.h"

#include <windows.h>

#include "toolkit/Form.h"
#include "win32/utf8.h"

namespace win32 {

namespace {

HWND OwnerWindow(const toolkit::Form* owner) {
    return owner ? reinterpret_cast<HWND>(owner->Handle()) : nullptr;
}

}  // namespace

void WinDialogs::ShowMessage(const toolkit::Form* owner, const std::string& text, const std::string& title) {
    MessageBoxW(OwnerWindow(owner), Widen(text).c_str(), Widen(title).c_str(), MB_OK);
}

std::optional<std::string> WinDialogs::InputBox(const toolkit::Form*, const std::string&,
                                                const std::string&) {
    // TODO(options dialog): the input box's dialog template; until then it answers as a cancel.
    return std::nullopt;
}

}  // namespace win32
