// The panel window class: the dialog colour, the container's decoration, the drawn
// children (double-buffered), notifications of the real children to their bindings.
#include "win32/bindings/PanelBinding.h"

#include <windowsx.h>

#include "toolkit/Label.h"
#include "win32/bindings/LabelBinding.h"
#include "win32/platform/BusyCursor.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"LumoraPanel";

bool RegisterPanelClass(WNDPROC proc) {
    static const ATOM atom = RegisterWindowClass(kClassName, proc);
    return atom != 0;
}

}  // namespace

HWND PanelBinding::CreateControl(HWND parent, const RECT& box, UINT id) {
    if (!RegisterPanelClass(&PanelBinding::Proc)) return nullptr;
    // Tab and the access keys reach the controls inside the panel.
    return CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                           box.left, box.top, box.right - box.left, box.bottom - box.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), this);
}

void PanelBinding::Mirror(const toolkit::ChangeNotice& notice) {
    if (notice.What == toolkit::Change::Caption || notice.What == toolkit::Change::Look) RepaintChildren();
}

void PanelBinding::StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) {
    ChildBinding::StateChanged(control, notice);
    if (notice.What == toolkit::Change::Enabled) RepaintChildren();  // a caption greys
}

void PanelBinding::RepaintChildren() {
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
}

LRESULT CALLBACK PanelBinding::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The user data holds the binding as a ChildBinding, as the subclass over this
    // procedure reads it too.
    if (msg == WM_NCCREATE) {
        auto* panel = static_cast<PanelBinding*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<ChildBinding*>(panel)));
    }
    auto* self = static_cast<PanelBinding*>(reinterpret_cast<ChildBinding*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    // Until the binding holds its window (creation), messages go the default way.
    if (!self || self->Window() != hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
    BusyCursor busy;  // the notifications of the controls it holds arrive here
    return self->HandleMessage(hwnd, msg, wp, lp);
}

LRESULT PanelBinding::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT routed = 0;
    if (Route(msg, wp, lp, routed)) return routed;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;  // the paint covers everything
    case WM_PAINT: {
        PaintDc paint(hwnd);
        PaintInto(hwnd, paint.Get());
        return 0;
    }
    case WM_PRINTCLIENT:  // themed controls ask for what lies behind them
        PaintInto(hwnd, reinterpret_cast<HDC>(wp));
        return 0;
    case WM_LBUTTONDOWN:
        pressed_ = LabelAt(lp);
        break;
    case WM_LBUTTONUP: {
        toolkit::Label* label = LabelAt(lp);
        const bool click = label && label == pressed_;
        pressed_ = nullptr;
        if (click) label->Click();
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

toolkit::Label* PanelBinding::LabelAt(LPARAM point) const {
    const POINT origin = ChildOrigin();
    const POINT p{GET_X_LPARAM(point) + origin.x, GET_Y_LPARAM(point) + origin.y};
    const auto& container = static_cast<const toolkit::Container&>(control_);
    return ClickableLabelAt(container.Children(), &container, p, TwipsPerPixel());
}

void PanelBinding::PaintInto(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    const COLORREF back = GetSysColor(COLOR_BTNFACE);
    ScopedMemoryDc buffer(CreateCompatibleDC(dc));
    ScopedBitmap surface(CreateCompatibleBitmap(dc, width, height));
    ScopedMemoryDc source(CreateCompatibleDC(dc));
    if (!buffer || !surface || !source) {  // out of GDI resources: at least the background
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    SelectObjectScope selectSurface(buffer.Get(), surface.Get());
    FillRect(buffer.Get(), &client, GetSysColorBrush(COLOR_BTNFACE));
    PaintDecoration(buffer.Get(), client);

    // The children's boxes count from the container's corner, which may lie outside.
    const POINT origin = ChildOrigin();
    SetViewportOrgEx(buffer.Get(), -origin.x, -origin.y, nullptr);
    const auto& container = static_cast<const toolkit::Container&>(control_);
    const PaintContext ctx{buffer.Get(), source.Get(), TwipsPerPixel(), host_.Dpi(), back};
    PaintDrawnControls(container.Children(), &container, ctx);
    SetViewportOrgEx(buffer.Get(), 0, 0, nullptr);
    BitBlt(dc, 0, 0, width, height, buffer.Get(), 0, 0, SRCCOPY);
}

}  // namespace win32
