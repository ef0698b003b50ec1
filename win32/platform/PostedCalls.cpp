// PostedCalls: one window class for every such window, and one message whose parameters
// carry the call and its argument.
#include "win32/platform/PostedCalls.h"

#include <windows.h>

#include "win32/platform/Scoped.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"LumoraPostedCalls";
constexpr UINT kCallMessage = WM_APP + 0x50;

}  // namespace

struct PostedCalls::Window {
    Handler handler;
    ScopedWindow hwnd;  // made once by the constructor, then only read

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (window && msg == kCallMessage) {
            if (window->handler) window->handler(static_cast<unsigned>(wParam), static_cast<std::uintptr_t>(lParam));
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

PostedCalls::PostedCalls(Handler handler) : window_(std::make_unique<Window>()) {
    window_->handler = std::move(handler);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    static const bool registered = [instance] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Window::Proc;
        wc.hInstance = instance;
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (registered)
        window_->hwnd.Reset(
            CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, window_.get()));
}

PostedCalls::~PostedCalls() {
    // Messages still queued for the window go with it.
    if (window_->hwnd) SetWindowLongPtrW(window_->hwnd.Get(), GWLP_USERDATA, 0);
}

bool PostedCalls::Ok() const { return static_cast<bool>(window_->hwnd); }

bool PostedCalls::Post(unsigned call, std::uintptr_t argument) const {
    return window_->hwnd &&
           PostMessageW(window_->hwnd.Get(), kCallMessage, call, static_cast<LPARAM>(argument)) != FALSE;
}

}  // namespace win32
