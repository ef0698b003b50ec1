// A small window program for the driver's self-test. It records the keys, clicks and
// mouse moves it receives in the text of a hidden child (id 1), shows its working
// directory and arguments in another (id 2), paints known colours, and on request
// shows a message box, ignores its messages, or ends with a chosen exit code.
//
//   driver_target.exe [--color RRGGBB] [--rect X,Y,W,H] [--exit N] [--hang] [--message TEXT]
//
// Typing q ends it with the --exit code. The square at client (20,20)-(70,70) is the
// colour's complement.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/platform/Scoped.h"

namespace {

constexpr int kLogId = 1;
constexpr int kInfoId = 2;

COLORREF background = RGB(0x33, 0x66, 0xCC);
int exitCode = 0;
bool hang = false;
std::wstring log;

COLORREF FromHex(const std::wstring& text) {
    const unsigned long v = std::wcstoul(text.c_str(), nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void Record(HWND window, const std::wstring& entry) {
    if (!log.empty()) log += L' ';
    log += entry;
    SetDlgItemTextW(window, kLogId, log.c_str());
}

std::wstring Position(LPARAM lp) {
    return std::to_wstring(static_cast<short>(LOWORD(lp))) + L"," +
           std::to_wstring(static_cast<short>(HIWORD(lp)));
}

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CHAR: {
        const wchar_t c = static_cast<wchar_t>(wp);
        if (c < 32) Record(window, L"c:#" + std::to_wstring(c));
        else Record(window, std::wstring(L"c:") + c);
        if (c == L'q') PostQuitMessage(exitCode);
        if (hang) for (;;) Sleep(1000);  // stops answering from the first input on
        return 0;
    }
    case WM_KEYDOWN:
        Record(window, L"k:" + std::to_wstring(wp));
        return 0;
    case WM_MOUSEMOVE:
        Record(window, L"m:" + Position(lp));
        return 0;
    case WM_LBUTTONDOWN: Record(window, L"ld:" + Position(lp)); return 0;
    case WM_LBUTTONUP: Record(window, L"lu:" + Position(lp)); return 0;
    case WM_RBUTTONDOWN: Record(window, L"rd:" + Position(lp)); return 0;
    case WM_RBUTTONUP: Record(window, L"ru:" + Position(lp)); return 0;
    case WM_PAINT: {
        win32::PaintDc dc(window);
        RECT client;
        GetClientRect(window, &client);
        win32::ScopedBrush back(CreateSolidBrush(background));
        win32::ScopedBrush square(CreateSolidBrush(background ^ 0xFFFFFF));
        FillRect(dc.Get(), &client, back.Get());
        RECT box{20, 20, 70, 70};
        FillRect(dc.Get(), &box, square.Get());
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(exitCode);
        return 0;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int x = 100, y = 80, w = 400, h = 300;
    std::wstring message;
    bool haveMessage = false;
    std::wstring args;  // the arguments as received, joined by "|"
    for (int i = 1; i < argc; ++i) args += (i > 1 ? L"|" : L"") + std::wstring(argv[i]);
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool more = i + 1 < argc;
        if (a == L"--color" && more) {
            background = FromHex(argv[++i]);
        } else if (a == L"--exit" && more) {
            exitCode = _wtoi(argv[++i]);
        } else if (a == L"--rect" && more) {
            swscanf(argv[++i], L"%d,%d,%d,%d", &x, &y, &w, &h);
        } else if (a == L"--message" && more) {
            message = argv[++i];
            haveMessage = true;
        } else if (a == L"--hang") {
            hang = true;
        }
    }
    LocalFree(argv);

    if (haveMessage) {
        MessageBoxW(nullptr, message.c_str(), L"Driver target", MB_OK);
        return 3;
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"DriverTarget";
    RegisterClassW(&wc);
    win32::ScopedWindow owner(CreateWindowExW(0, wc.lpszClassName, L"Driver target", WS_POPUP, x,
                                              y, w, h, nullptr, nullptr, instance, nullptr));
    HWND window = owner.Get();
    if (!window) return 2;

    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 0, 0, window,
                    reinterpret_cast<HMENU>(kLogId), instance, nullptr);
    CreateWindowExW(0, L"Static", (std::wstring(L"cwd=") + cwd + L";args=" + args).c_str(),
                    WS_CHILD, 0, 0, 0, 0, window, reinterpret_cast<HMENU>(kInfoId), instance,
                    nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
