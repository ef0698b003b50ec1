// Creation, placing and stacking of real child controls, and the routing of the
// notifications they send to their parent window.
#include "win32/bindings/ChildBinding.h"

#include "toolkit/Form.h"
#include "win32/platform/ControlNames.h"

namespace win32 {

namespace {

constexpr wchar_t kBindingProperty[] = L"LumoraBinding";

}  // namespace

ATOM RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HICON icon, HICON smallIcon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    return RegisterClassExW(&wc);
}

int KeyShiftState() {
    int shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= toolkit::ShiftMask;
    if (GetKeyState(VK_CONTROL) < 0) shift |= toolkit::CtrlMask;
    if (GetKeyState(VK_MENU) < 0) shift |= toolkit::AltMask;
    return shift;
}

ChildBinding::ChildBinding(toolkit::Control& control, ControlHost& host) : control_(control), host_(host) {}

ChildBinding::~ChildBinding() { WindowGone(); }

ChildBinding* ChildBinding::FromWindow(HWND window) {
    return window ? static_cast<ChildBinding*>(GetPropW(window, kBindingProperty)) : nullptr;
}

bool ChildBinding::Route(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    ChildBinding* b = nullptr;
    switch (msg) {
    case WM_COMMAND:
        b = FromWindow(reinterpret_cast<HWND>(lp));
        if (!b || b->gone_) return false;
        // A notification the mirroring caused is no user action.
        if (b->Mirroring()) return true;
        return b->OnCommand(HIWORD(wp), result);
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        b = FromWindow(header->hwndFrom);
        if (!b || b->gone_) return false;
        if (b->Mirroring()) return true;
        return b->OnNotify(*header, result);
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item->CtlType == ODT_MENU) return false;
        b = FromWindow(item->hwndItem);
        if (!b || b->gone_ || !b->OnDrawItem(*item)) return false;
        result = TRUE;
        return true;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
        b = FromWindow(reinterpret_cast<HWND>(lp));
        return b && !b->gone_ && b->OnCtlColor(reinterpret_cast<HDC>(wp), result);
    default:
        return false;
    }
}

void ChildBinding::StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) {
    if (gone_) return;
    if (!hwnd_) {
        // Until it is first shown the control has no window; creating it mirrors all.
        if (control.Shown()) Create();
        return;
    }
    MirrorScope mirror(*this);
    switch (notice.What) {
    case toolkit::Change::Bounds:
        Place();
        Mirror(notice);  // for kinds whose inside follows their box
        break;
    case toolkit::Change::Visible:
        // The container's window hides what it holds; the control shows its own flag.
        ShowWindow(hwnd_.Get(), control.Visible() ? SW_SHOWNA : SW_HIDE);
        break;
    case toolkit::Change::Enabled:
        EnableWindow(hwnd_.Get(), control.Usable());
        break;
    default:
        Mirror(notice);
        break;
    }
}

bool ChildBinding::Ensure() {
    if (hwnd_) return true;
    if (gone_ || !control_.Shown()) return false;
    return Create();
}

bool ChildBinding::Create() {
    POINT origin{};
    HWND parent = ParentWindow(origin);
    if (!parent) return false;
    HWND window = CreateControl(parent, Box(origin), host_.NewControlId());
    if (!window) return false;
    hwnd_.Reset(window);
    // Controls that overlap (a button over a list's corner) each keep to their own part.
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_CLIPSIBLINGS);
    SetPropW(window, kBindingProperty, this);
    NameControlWindow(window, control_.Name());
    // Our own subclass, the binding in the control's user data: comctl32's subclassing
    // looks its data up with GetPropW on every message, a round trip to the server under
    // Wine that made filling a list of 50 000 entries take 4.5 s instead of 60 ms.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildBinding::Subclass)));
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(host_.DialogFont()), FALSE);
    Stack();
    {
        MirrorScope mirror(*this);
        MirrorAll();
        EnableWindow(window, control_.Usable());
    }
    host_.ControlCreated();
    if (control_.Visible()) ShowWindow(window, SW_SHOWNA);
    return true;
}

HWND ChildBinding::ParentWindow(POINT& origin) {
    origin = POINT{0, 0};
    toolkit::Container* container = control_.Parent();
    if (!container) return host_.Window();
    auto* holder = dynamic_cast<ChildBinding*>(container->Peer());
    if (!holder || !holder->Ensure()) return nullptr;
    return holder->ChildrenWindow(origin);
}

RECT ChildBinding::Box(POINT origin) const {
    RECT box = PixelBox(control_, TwipsPerPixel());
    OffsetRect(&box, -origin.x, -origin.y);
    return box;
}

void ChildBinding::Place() {
    if (!hwnd_) return;
    POINT origin{};
    if (toolkit::Container* container = control_.Parent()) {
        if (auto* holder = dynamic_cast<ChildBinding*>(container->Peer())) holder->ChildrenWindow(origin);
    }
    const RECT box = Box(origin);
    SetWindowPos(hwnd_.Get(), nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChildBinding::Relayout() {
    if (!hwnd_) return;
    MirrorScope mirror(*this);
    SendMessageW(hwnd_.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(host_.DialogFont()), FALSE);
    Place();
    InvalidateRect(hwnd_.Get(), nullptr, TRUE);
}

void ChildBinding::Stack() {
    HWND parent = GetParent(hwnd_.Get());
    const auto& controls = control_.Owner().Controls();
    bool after = false;
    for (toolkit::Control* c : controls) {
        if (c == &control_) {
            after = true;
            continue;
        }
        if (!after) continue;
        auto* later = dynamic_cast<ChildBinding*>(c->Peer());
        if (later && later->Window() && GetParent(later->Window()) == parent) {
            // Directly below the first later control that already has its window.
            SetWindowPos(hwnd_.Get(), later->Window(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return;
        }
    }
    SetWindowPos(hwnd_.Get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ChildBinding::WindowGone() {
    gone_ = true;
    hwnd_.Reset();  // its subclass forgets it on the way
}

LRESULT ChildBinding::CallOriginal(UINT msg, WPARAM wp, LPARAM lp) {
    return CallWindowProcW(original_, hwnd_.Get(), msg, wp, lp);
}

LRESULT CALLBACK ChildBinding::Subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ChildBinding*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);  // past its WM_NCDESTROY
    const WNDPROC original = self->original_;
    if (msg == WM_NCDESTROY) {
        // The procedure stays: a subclass put above ours may still pass messages down.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        RemovePropW(hwnd, kBindingProperty);
        UnnameControlWindow(hwnd);
        if (self->hwnd_.Get() == hwnd) self->hwnd_.Release();
        return CallWindowProcW(original, hwnd, msg, wp, lp);
    }
    LRESULT result = 0;
    if (!self->gone_ && !self->Mirroring() && self->OnControlMessage(msg, wp, lp, result)) return result;
    return CallWindowProcW(original, hwnd, msg, wp, lp);
}

}  // namespace win32
