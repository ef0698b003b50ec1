// The one table that says which binding each kind of toolkit control gets. A form window
// asks it once per control; kinds without an entry get no real control.
#pragma once

#include <windows.h>

#include <memory>

#include "toolkit/Control.h"
#include "win32/bindings/control_binding.h"

namespace win32 {

// What a binding is made with: the form's window, and the next free timer id.
struct BindingContext {
    HWND window;
    UINT_PTR& nextTimerId;
};

// The binding for control, or null when its kind has none.
std::unique_ptr<ControlBinding> MakeBinding(toolkit::Control& control, BindingContext& context);

}  // namespace win32
