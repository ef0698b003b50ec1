// Optional DPI functions, each looked up once in user32 and given a fallback.
// Tested under Wine 8: all of them exist and follow the prefix's LogPixels
// (HKCU\Control Panel\Desktop), read when a process starts. The fallbacks are the
// Windows 7 and 8 behaviour: one system DPI for every window.
#include "win32/platform/Dpi.h"

#include "win32/platform/Scoped.h"

namespace win32 {

namespace {

template <typename Fn>
Fn User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC proc = user32 ? GetProcAddress(user32, name) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// Windows 10 1607 and later.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

struct DpiFunctions {
    GetDpiForWindowFn getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    SystemParametersInfoForDpiFn systemParametersInfoForDpi =
        User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    GetSystemMetricsForDpiFn getSystemMetricsForDpi =
        User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    AdjustWindowRectExForDpiFn adjustWindowRectExForDpi =
        User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    EnableNonClientDpiScalingFn enableNonClientDpiScaling =
        User32Function<EnableNonClientDpiScalingFn>("EnableNonClientDpiScaling");
};

// Looked up at first use.
const DpiFunctions& Functions() {
    static const DpiFunctions functions;
    return functions;
}

}  // namespace

int SystemDpi() {
    static const int dpi = [] {
        WindowDc screen(nullptr);
        const int caps = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
        return caps > 0 ? caps : 96;
    }();
    return dpi;
}

int WindowDpi(HWND window) {
    if (Functions().getDpiForWindow && window) {
        if (const UINT dpi = Functions().getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

LOGFONTW MessageFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (Functions().systemParametersInfoForDpi &&
        Functions().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                   static_cast<UINT>(dpi)))
        return metrics.lfMessageFont;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        // The metrics are at the system DPI.
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, SystemDpi());
        return metrics.lfMessageFont;
    }
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    return font;
}

int SystemMetric(int index, int dpi) {
    if (Functions().getSystemMetricsForDpi) return Functions().getSystemMetricsForDpi(index, static_cast<UINT>(dpi));
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

RECT OuterRect(RECT client, DWORD style, bool hasMenu, DWORD exStyle, int dpi) {
    RECT r = client;
    if (!Functions().adjustWindowRectExForDpi ||
        !Functions().adjustWindowRectExForDpi(&r, style, hasMenu, exStyle, static_cast<UINT>(dpi))) {
        r = client;
        AdjustWindowRectEx(&r, style, hasMenu, exStyle);
    }
    return r;
}

void EnableNonClientScaling(HWND window) {
    if (Functions().enableNonClientDpiScaling) Functions().enableNonClientDpiScaling(window);
}

}  // namespace win32
