// Form windows: style from toolkit::FormStyle, input and close messages to the form's
// handlers, and a double-buffered paint of the background, the images and the labels.
#include "win32/bindings/form_window.h"

#include <windowsx.h>

#include <algorithm>

#include "win32/bindings/binding_factory.h"
#include "win32/utf8.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"ToolkitFormWindow";

bool RegisterFormClass(WNDPROC proc) {
    static const ATOM atom = [proc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc);
    }();
    return atom != 0;
}

// The primary monitor's whole area, or its work area.
RECT PrimaryMonitorRect(bool whole) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
        return whole ? info.rcMonitor : info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// GetDpiForWindow exists from Windows 10 1607 on and in Wine 8 (which reports the
// prefix's LogPixels, 96 by default); older systems fall back to the screen DC.
GetDpiForWindowFn LookUpGetDpiForWindow() {
    static const GetDpiForWindowFn fn = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        FARPROC proc = user32 ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
        return reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(proc));
    }();
    return fn;
}

// The DPI of the primary screen, before a window exists to ask.
int ScreenDpi() {
    WindowDc screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : 96;
}

}  // namespace

FormWindow::FormWindow(toolkit::Form& form, FormWindowOwner& owner)
    : form_(&form), formKey_(&form), owner_(owner) {}

FormWindow::~FormWindow() {
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, 0);  // no message reaches this object again
    for (auto& b : bindings_) b->WindowGone();
    hwnd_.Reset();
}

bool FormWindow::Create() {
    if (!RegisterFormClass(&FormWindow::Proc)) return false;
    const toolkit::FormStyle& style = form_->Style;

    DWORD ws = WS_POPUP | WS_CLIPCHILDREN;
    if (style.TitleBar) ws |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (style.BorderStyle == toolkit::FormStyle::Border::FixedSingle) ws |= WS_BORDER;
    const DWORD ex = style.ShowInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;

    // Maximized covers the whole monitor, border included; other windows open centred
    // in the work area, at their client size or else at half the work area.
    RECT r = PrimaryMonitorRect(style.Maximized);
    if (!style.Maximized) {
        LONG w = (r.right - r.left) / 2, h = (r.bottom - r.top) / 2;
        if (style.ClientWidth > 0 && style.ClientHeight > 0) {
            const float tpp = 1440.0f / static_cast<float>(ScreenDpi());
            RECT outer{0, 0, std::lround(style.ClientWidth / tpp), std::lround(style.ClientHeight / tpp)};
            AdjustWindowRectEx(&outer, ws, FALSE, ex);
            w = outer.right - outer.left;
            h = outer.bottom - outer.top;
        }
        r.left += ((r.right - r.left) - w) / 2;
        r.top += ((r.bottom - r.top) - h) / 2;
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    if (style.Area) r = RECT{style.Area->Left, style.Area->Top, style.Area->Left + style.Area->Width,
                             style.Area->Top + style.Area->Height};
    HWND owner = style.Owner ? reinterpret_cast<HWND>(style.Owner->Handle()) : nullptr;
    HWND hwnd = CreateWindowExW(ex, kClassName, Widen(style.Caption).c_str(), ws, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, owner, nullptr,
                                GetModuleHandleW(nullptr), this);
    if (!hwnd) return false;
    form_->AttachPeer(this);
    BindControls();
    return true;
}

void FormWindow::Show() {
    if (!hwnd_ || !form_) return;
    // Moves are counted from where the pointer is as the window appears.
    POINT p;
    if (GetCursorPos(&p)) form_->SetPointerPosition(p.x, p.y);
    ShowWindow(hwnd_.Get(), SW_SHOW);
    UpdateWindow(hwnd_.Get());
}

void FormWindow::BindControls() {
    if (!hwnd_ || !form_ || owner_.Ended()) return;
    BindingContext context{hwnd_.Get(), nextTimerId_};
    for (toolkit::Control* c : form_->Controls()) {
        if (c->Peer()) continue;
        std::unique_ptr<ControlBinding> binding = MakeBinding(*c, context);
        if (!binding) continue;
        c->AttachPeer(binding.get());
        bindings_.push_back(std::move(binding));
    }
}

void FormWindow::Silence() {
    for (auto& b : bindings_) b->WindowGone();
}

int FormWindow::Dpi() const {
    if (auto fn = LookUpGetDpiForWindow(); fn && hwnd_) {
        if (const UINT dpi = fn(hwnd_.Get())) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

float FormWindow::TwipsPerPixel() const { return 1440.0f / static_cast<float>(Dpi()); }

float FormWindow::Width() const {
    RECT r;
    if (!hwnd_ || !GetWindowRect(hwnd_.Get(), &r)) return 0.0f;
    return static_cast<float>(r.right - r.left) * TwipsPerPixel();
}

float FormWindow::Height() const {
    RECT r;
    if (!hwnd_ || !GetWindowRect(hwnd_.Get(), &r)) return 0.0f;
    return static_cast<float>(r.bottom - r.top) * TwipsPerPixel();
}

void FormWindow::Redraw() {
    if (hwnd_) InvalidateRect(hwnd_.Get(), nullptr, FALSE);
}

void FormWindow::Destroy() {
    if (hwnd_) DestroyWindow(hwnd_.Get());
}

std::intptr_t FormWindow::Handle() const {
    return reinterpret_cast<std::intptr_t>(hwnd_.Get());
}

// The window is gone: bindings let go, and the form and its controls forget their peers.
void FormWindow::Detach() {
    SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, 0);
    hwnd_.Release();
    for (auto& b : bindings_) b->WindowGone();
    if (form_) {
        for (toolkit::Control* c : form_->Controls()) {
            for (auto& b : bindings_)
                if (c->Peer() == b.get()) c->AttachPeer(nullptr);
        }
        if (form_->Peer() == this) form_->AttachPeer(nullptr);
        form_ = nullptr;
    }
}

LRESULT CALLBACK FormWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_.Reset(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    return self->HandleMessage(msg, wp, lp);
}

void FormWindow::KeyPress(wchar_t unit) {
    // A character beyond the BMP arrives as two messages; the form gets it whole.
    if (IS_HIGH_SURROGATE(unit)) {
        pendingHighSurrogate_ = unit;
        return;
    }
    int ch = unit;
    if (IS_LOW_SURROGATE(unit) && pendingHighSurrogate_)
        ch = 0x10000 + ((pendingHighSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
    pendingHighSurrogate_ = 0;
    form_->Form_KeyPress(ch);
}

LRESULT FormWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = hwnd_.Get();
    if (msg == WM_NCDESTROY) {
        Detach();
        owner_.WindowDestroyed();
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    if (!form_ || owner_.Ended()) {
        // The program has ended: nothing reaches the form any more.
        switch (msg) {
        case WM_CLOSE: return 0;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcW(hwnd, msg, wp, lp);
        }
    }
    toolkit::Form& form = *form_;
    // Each handler below may close the window; nothing touches this object after it.
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;  // the paint covers everything
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SIZE:
        Redraw();
        return 0;
    case WM_TIMER:
        // A tick that comes due while a shown picture is still decoding waits for it, as
        // it did when the paint decoded: every picture reaches the screen in its turn.
        if (PictureWaiting()) {
            if (std::find(deferredTimers_.begin(), deferredTimers_.end(), wp) == deferredTimers_.end())
                deferredTimers_.push_back(wp);
            return 0;
        }
        for (toolkit::Control* c : form.Controls()) {
            auto* binding = dynamic_cast<ControlBinding*>(c->Peer());
            if (binding && binding->OnTimer(wp, *c)) return 0;
        }
        KillTimer(hwnd, wp);  // its timer control is gone
        return 0;
    case WM_CHAR:
        KeyPress(static_cast<wchar_t>(wp));
        return 0;
    case WM_LBUTTONUP:
        form.Form_MouseUp(toolkit::LeftButton);
        return 0;
    case WM_RBUTTONUP:
        form.Form_MouseUp(toolkit::RightButton);
        return 0;
    case WM_MBUTTONUP:
        form.Form_MouseUp(toolkit::MiddleButton);
        return 0;
    case WM_XBUTTONUP:
        // The extra buttons continue the button bits: 8 and 16.
        form.Form_MouseUp(GET_XBUTTON_WPARAM(wp) == XBUTTON2 ? 16 : 8);
        return TRUE;
    case WM_MOUSEMOVE: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &p);
        form.RaiseMouseMove(p.x, p.y);
        return 0;
    }
    case WM_CLOSE:
        // The window goes only through Destroy, when the close goes ahead.
        form.RequestClose(toolkit::CloseReason::CloseCommand);
        return 0;
    case WM_QUERYENDSESSION: {
        const auto reason = (lp & ENDSESSION_LOGOFF) ? toolkit::CloseReason::LogOff
                                                      : toolkit::CloseReason::Shutdown;
        return form.RequestClose(reason) ? TRUE : FALSE;
    }
    case WM_SYSCOMMAND:
        if (!form.Style.Moveable && (wp & 0xFFF0) == SC_MOVE) return 0;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool FormWindow::PictureWaiting() {
    for (toolkit::Control* c : form_->Controls()) {
        auto* binding = dynamic_cast<ControlBinding*>(c->Peer());
        if (c->Shown() && binding && binding->Waiting()) return true;
    }
    return false;
}

void FormWindow::Paint() {
    PaintDc paint(hwnd_.Get());
    // A picture still decoding: the last frame stays until it has arrived, so the new
    // picture and its caption appear together, as when the paint decoded it. The arrival
    // asks for this paint again.
    if (painted_ && PictureWaiting()) return;
    painted_ = true;
    for (UINT_PTR id : deferredTimers_) PostMessageW(hwnd_.Get(), WM_TIMER, id, 0);
    deferredTimers_.clear();
    RECT client;
    GetClientRect(hwnd_.Get(), &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;

    const COLORREF back = ToColorRef(form_->Style.BackColor);
    ScopedBrush backBrush(CreateSolidBrush(back));
    ScopedMemoryDc buffer(CreateCompatibleDC(paint.Get()));
    ScopedBitmap surface(CreateCompatibleBitmap(paint.Get(), width, height));
    ScopedMemoryDc source(CreateCompatibleDC(paint.Get()));
    if (!buffer || !surface || !source) {  // out of GDI resources: at least the background
        FillRect(paint.Get(), &client, backBrush.Get());
        return;
    }
    SelectObjectScope selectSurface(buffer.Get(), surface.Get());
    FillRect(buffer.Get(), &client, backBrush.Get());

    BindControls();
    const PaintContext ctx{buffer.Get(), source.Get(), TwipsPerPixel(), Dpi(), back};
    for (auto layer : {ControlBinding::Pictures, ControlBinding::Texts}) {
        for (toolkit::Control* c : form_->Controls()) {
            if (!c->Shown()) continue;
            auto* binding = dynamic_cast<ControlBinding*>(c->Peer());
            if (binding && binding->PaintLayer() == layer) binding->Paint(*c, ctx);
        }
    }
    BitBlt(paint.Get(), 0, 0, width, height, buffer.Get(), 0, 0, SRCCOPY);
}

}  // namespace win32
