// The window's DPI and what follows from it (the dialog font, system metrics, the outer
// size of a client area). The per-DPI functions of newer systems are looked up here, in
// one place, each with its fallback for systems that lack it.
#pragma once

#include <windows.h>

namespace win32 {

// The DPI the primary screen had when the process started (96 when unknown).
int SystemDpi();
// The window's DPI: GetDpiForWindow where it exists, else the system DPI.
int WindowDpi(HWND window);
// The message font of the non-client metrics (the system's dialog font) at dpi.
LOGFONTW MessageFont(int dpi);
// GetSystemMetrics at dpi.
int SystemMetric(int index, int dpi);
// The outer rectangle of a window whose client area is client, at dpi.
RECT OuterRect(RECT client, DWORD style, bool hasMenu, DWORD exStyle, int dpi);
// Asks for a scaled title bar and menu under per-monitor DPI (version 1 awareness; the
// version 2 awareness our manifest asks for has it anyway). Call on WM_NCCREATE.
void EnableNonClientScaling(HWND window);

// Pixels of a length given in pixels at 96 DPI.
inline int ScaleFrom96(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

}  // namespace win32
