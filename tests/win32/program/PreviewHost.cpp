// A stand-in for the display-settings dialog in the preview tests: a top-level window
// with a 152x112 pane (client area) that starts the screen saver given on its command
// line with "/p <pane handle>", as the dialog does.
//
//   preview_host.exe <path of the screen saver>
//
// The top-level window's title reports the start: "Preview host: pid N" or
// "Preview host: cannot start (error N)". The pane is destroyed by WM_CLOSE (its window
// procedure is DefWindowProcW); the host ends when its top-level window is closed.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "win32/platform/Scoped.h"

namespace {

constexpr wchar_t kHostClass[] = L"PreviewHostWindow";
constexpr wchar_t kPaneClass[] = L"PreviewPane";
constexpr int kPaneWidth = 152, kPaneHeight = 112;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool Register(const wchar_t* name, WNDPROC proc, int brush) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(brush));
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// The screen saver's path: the first argument.
std::wstring SaverPath() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring path = argv && argc > 1 ? argv[1] : L"";
    LocalFree(argv);
    return path;
}

// Starts "<saver>" /p <pane> from the saver's own directory; the new process's id, or 0
// with the error in error.
DWORD StartSaver(const std::wstring& saver, HWND pane, DWORD& error) {
    // Handles are 32-bit values, written as a signed decimal number.
    const long handle = HandleToLong(pane);
    std::wstring line = L"\"" + saver + L"\" /p " + std::to_wstring(handle);
    std::wstring dir = saver.substr(0, saver.find_last_of(L'\\') + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(saver.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &startup, &info)) {
        error = GetLastError();
        return 0;
    }
    win32::ScopedHandle process(info.hProcess), thread(info.hThread);
    return info.dwProcessId;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring saver = SaverPath();
    if (saver.empty()) return 2;
    if (!Register(kHostClass, HostProc, LTGRAY_BRUSH) || !Register(kPaneClass, DefWindowProcW, BLACK_BRUSH))
        return 3;

    win32::ScopedWindow host(CreateWindowExW(0, kHostClass, L"Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                             100, 100, 400, 300, nullptr, nullptr,
                                             GetModuleHandleW(nullptr), nullptr));
    if (!host) return 4;
    // A bordered pane, so that its window and client sizes differ.
    const DWORD paneStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN;
    RECT outer{0, 0, kPaneWidth, kPaneHeight};
    AdjustWindowRectEx(&outer, paneStyle, FALSE, 0);
    HWND pane = CreateWindowExW(0, kPaneClass, nullptr, paneStyle, 40, 30, outer.right - outer.left,
                                outer.bottom - outer.top, host.Get(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!pane) return 5;

    DWORD error = 0;
    const DWORD pid = StartSaver(saver, pane, error);
    const std::wstring title = pid ? L"Preview host: pid " + std::to_wstring(pid)
                                   : L"Preview host: cannot start (error " + std::to_wstring(error) + L")";
    SetWindowTextW(host.Get(), title.c_str());

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    host.Release();  // destroyed by its close
    return 0;
}
