// The one table that says which binding each kind of toolkit control gets. A form window
// asks it once per control; kinds without an entry get no binding.
#pragma once

#include <windows.h>

#include <memory>

#include "toolkit/Control.h"
#include "win32/bindings/ControlBinding.h"

namespace win32 {

class ControlHost;
class MenuBar;

// What a binding is made with: the form's window, the next free timer id, what the
// form window offers real child controls, and the form's menu bar.
struct BindingContext {
    HWND window;
    UINT_PTR& nextTimerId;
    ControlHost& host;
    MenuBar& menus;
};

// The binding for control, or null when its kind has none.
std::unique_ptr<ControlBinding> MakeBinding(toolkit::Control& control, BindingContext& context);

}  // namespace win32
