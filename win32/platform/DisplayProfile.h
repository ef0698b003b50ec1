// The colour profile Windows gives for the monitor a window is on: the file that the
// monitor's device context names (GetICMProfileW), for the picture worker to convert
// pictures' colours to.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// The UTF-8 path of the ICC profile of the monitor that window is on; empty when the
// system names none (sRGB then stands for it) or lacks the function.
std::string DisplayProfilePath(HWND window);

}  // namespace win32
