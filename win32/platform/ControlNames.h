// Real controls can be found by their toolkit name from another process (the
// whole-program tests do): each control window carries the window property
// "LumoraControlName", a global atom whose text is the control's name ("Dir2", "Modes(1)").
// A list still being filled from its folder carries "LumoraFilling" too.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// Gives window the control name; UnnameControlWindow takes it back, and the filling mark
// with it (before the window goes).
void NameControlWindow(HWND window, const std::string& name);
void UnnameControlWindow(HWND window);
// Marks window as a list still filling, or takes the mark away; readable across processes.
void MarkControlWindowFilling(HWND window, bool filling);
bool ControlWindowFilling(HWND window);
// The control name of window; empty when it has none.
std::string ControlWindowName(HWND window);
// The descendant of root named name, or null. Works across processes.
HWND FindControlWindow(HWND root, const std::string& name);

}  // namespace win32
