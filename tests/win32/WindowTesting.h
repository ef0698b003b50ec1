// For the Windows tests: message pumping as the programs' message loop does it, bounded
// (every test that waits for the window thread's messages uses it), and captures of what
// a window shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "win32/bindings/FormWindow.h"
#include "win32/platform/Scoped.h"

namespace testpump {

// Dispatches what is queued as the message loop does (dialog keys first); reports
// whether the loop was told to quit.
inline bool Pump() {
    bool quit = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            continue;
        }
        if (win32::FormWindow::HandleDialogKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return quit;
}

// Pumps until done() holds, for at most about limitMs (the limit only keeps a fault from
// hanging the run); between rounds it waits for the next message, 5 ms at most.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limitMs);
    for (;;) {
        Pump();
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Polls done() every 5 ms without handling any message (what is queued stays queued),
// for at most about limitMs.
inline bool WaitUnpumped(const std::function<bool()>& done, int limitMs = 5000) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limitMs);
    while (!done()) {
        if (GetTickCount64() >= end) return false;
        Sleep(5);
    }
    return true;
}

// Pumps for a while, to see what comes or that nothing does; true when a quit message
// was seen.
inline bool PumpFor(int ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    bool quit = false;
    do {
        quit |= Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount64() < end);
    return quit | Pump();
}

// The window's client area as 0xRRGGBB pixels, after it has painted.
struct Capture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF;
    }
    int Count(RECT r, const std::function<bool(std::uint32_t)>& pred) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
};

// What a device context shows from its corner, width by height pixels.
inline Capture CaptureDc(HDC source, int width, int height) {
    Capture c;
    c.width = width;
    c.height = height;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = -c.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win32::ScopedBitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    win32::ScopedMemoryDc mem(CreateCompatibleDC(source));
    {
        win32::SelectObjectScope select(mem.Get(), dib.Get());
        BitBlt(mem.Get(), 0, 0, c.width, c.height, source, 0, 0, SRCCOPY);
    }
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    c.pixels.assign(p, p + static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    return c;
}

inline Capture CaptureClient(HWND hwnd) {
    Pump();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r;
    GetClientRect(hwnd, &r);
    win32::WindowDc window(hwnd);
    return CaptureDc(window.Get(), r.right, r.bottom);
}

}  // namespace testpump
