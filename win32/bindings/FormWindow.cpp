// Form windows: style from toolkit::FormStyle, input and close messages to the form's
// handlers, a double-buffered paint of the background, the images and the labels, and
// the home of the real child controls and the menu bar.
#include "win32/bindings/FormWindow.h"

#include <windowsx.h>

#include "toolkit/Label.h"
#include "win32/bindings/BindingFactory.h"
#include "win32/bindings/LabelBinding.h"
#include "win32/platform/BusyCursor.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"ToolkitFormWindow";
// Posted by RequestUpdate: the bindings bring what they draw up to date.
constexpr UINT kUpdateMessage = WM_APP + 0x41;

// The program's icon (resource 1) at the metric's size at dpi; null when it has none.
// Shared icons belong to the system: nothing to release.
HICON ProgramIcon(int metricX, int metricY, int dpi) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                         SystemMetric(metricX, dpi), SystemMetric(metricY, dpi), LR_SHARED));
}

ATOM RegisterFormClass(WNDPROC proc) {
    static const ATOM atom =
        RegisterWindowClass(kClassName, proc, CS_HREDRAW | CS_VREDRAW, ProgramIcon(SM_CXICON, SM_CYICON, SystemDpi()),
                            ProgramIcon(SM_CXSMICON, SM_CYSMICON, SystemDpi()));
    return atom;
}

// The title bar's and the task switcher's icons at the window's own DPI.
void SetWindowIcons(HWND window, int dpi) {
    if (HICON big = ProgramIcon(SM_CXICON, SM_CYICON, dpi))
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON smallIcon = ProgramIcon(SM_CXSMICON, SM_CYSMICON, dpi))
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

// The primary monitor's whole area, or its work area.
RECT PrimaryMonitorRect(bool whole) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
        return whole ? info.rcMonitor : info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// A window given its part of the screen takes it; maximized covers the whole monitor,
// border included; other windows open centred in the work area, at their client size or
// else at half the work area.
RECT InitialRect(const toolkit::FormStyle& style, DWORD ws, DWORD ex, bool hasMenu, int dpi) {
    if (style.Area)
        return RECT{style.Area->Left, style.Area->Top, style.Area->Left + style.Area->Width,
                    style.Area->Top + style.Area->Height};
    RECT r = PrimaryMonitorRect(style.Maximized);
    if (style.Maximized) return r;
    LONG w = (r.right - r.left) / 2, h = (r.bottom - r.top) / 2;
    if (style.ClientWidth > 0 && style.ClientHeight > 0) {
        const float tpp = 1440.0f / static_cast<float>(dpi);
        const RECT client{0, 0, std::lround(style.ClientWidth / tpp), std::lround(style.ClientHeight / tpp)};
        const RECT outer = OuterRect(client, ws, hasMenu, ex, dpi);
        w = outer.right - outer.left;
        h = outer.bottom - outer.top;
    }
    r.left += ((r.right - r.left) - w) / 2;
    r.top += ((r.bottom - r.top) - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

}  // namespace

FormWindow::FormWindow(toolkit::Form& form, FormWindowOwner& owner)
    : form_(&form), formKey_(&form), owner_(owner), menus_(form) {}

FormWindow::~FormWindow() {
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, 0);  // no message reaches this object again
    for (auto& b : bindings_) b->WindowGone();
    hwnd_.Reset();
}

bool FormWindow::Create() {
    if (!RegisterFormClass(&FormWindow::Proc)) return false;
    const toolkit::FormStyle& style = form_->Style;

    // A window with a title bar is an ordinary overlapped window, which maximises inside
    // the work area with its title bar on the screen (a popup one put it above the top
    // edge under Wine) and restores to where it was; the others are popups.
    DWORD ws = WS_CLIPCHILDREN;
    if (style.TitleBar)
        ws |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    else
        ws |= WS_POPUP;
    if (style.BorderStyle == toolkit::FormStyle::Border::FixedSingle) ws |= WS_BORDER;
    const DWORD ex = (style.ShowInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW) | WS_EX_CONTROLPARENT;

    ScopedMenu menu = menus_.Build();
    const bool hasMenu = static_cast<bool>(menu);
    const int dpi = SystemDpi();
    RECT r = InitialRect(style, ws, ex, hasMenu, dpi);
    HWND owner = style.Owner ? reinterpret_cast<HWND>(style.Owner->Handle()) : nullptr;
    HWND hwnd = CreateWindowExW(ex, kClassName, Widen(style.Caption).c_str(), ws, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, owner, menu.Get(), GetModuleHandleW(nullptr), this);
    if (!hwnd) return false;
    menu.Release();  // the window's now
    menus_.Attach(hwnd);
    dpi_ = WindowDpi(hwnd);
    if (dpi_ != dpi) SetWindowIcons(hwnd, dpi_);
    if (!style.Maximized && !style.Area) {
        // The window opened on a monitor of another DPI than the system's, or the system
        // cut an overlapped window to the screen as it made it (before it could say that
        // its client area is fixed): the size it is designed for.
        if (dpi_ != dpi) r = InitialRect(style, ws, ex, hasMenu, dpi_);
        RECT made{};
        GetWindowRect(hwnd, &made);
        if (!EqualRect(&made, &r))
            SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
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
    for (auto& b : bindings_) b->WindowShown();
}

void FormWindow::BindControls() {
    if (!hwnd_ || !form_ || owner_.Ended()) return;
    BindingContext context{hwnd_.Get(), nextTimerId_, *this, menus_};
    for (toolkit::Control* c : form_->Controls()) {
        if (c->Peer()) continue;
        std::unique_ptr<ControlBinding> binding = MakeBinding(*c, context);
        if (!binding) continue;
        c->AttachPeer(binding.get());
        // A control shown already gets its real control now; the others when first shown.
        if (auto* child = dynamic_cast<ChildBinding*>(binding.get())) child->Ensure();
        bindings_.push_back(std::move(binding));
    }
}

void FormWindow::Silence() {
    for (auto& b : bindings_) b->WindowGone();
}

int FormWindow::Dpi() const { return dpi_ > 0 ? dpi_ : SystemDpi(); }

HFONT FormWindow::DialogFont() {
    if (!dialogFont_ || dialogFontDpi_ != Dpi()) {
        const LOGFONTW font = MessageFont(Dpi());
        dialogFont_.Reset(CreateFontIndirectW(&font));
        dialogFontDpi_ = Dpi();
    }
    return dialogFont_ ? dialogFont_.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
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

std::intptr_t FormWindow::Handle() const { return reinterpret_cast<std::intptr_t>(hwnd_.Get()); }

// The window is gone: bindings let go, and the form and its controls forget their peers.
void FormWindow::Detach() {
    SetWindowLongPtrW(hwnd_.Get(), GWLP_USERDATA, 0);
    hwnd_.Release();
    menus_.Attach(nullptr);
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
        EnableNonClientScaling(hwnd);
    }
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    BusyCursor busy;  // a handler that lists a large folder shows it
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
    LRESULT routed = 0;
    if (ChildBinding::Route(msg, wp, lp, routed)) return routed;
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
    case kUpdateMessage:
        updatePosted_ = false;
        UpdateBindings();
        return 0;
    case WM_TIMER:
        if (wp == FadePresenter::TimerId) {  // a fade's step, not a control's timer
            fade_.Step(hwnd, [this](HDC dc) { PaintTexts(dc); });
            return 0;
        }
        for (toolkit::Control* c : form.Controls()) {
            auto* binding = dynamic_cast<ControlBinding*>(c->Peer());
            if (binding && binding->OnTimer(wp, *c)) return 0;
        }
        KillTimer(hwnd, wp);  // its timer control is gone
        return 0;
    case WM_COMMAND:
        // From the menu: no control handle, notification code 0.
        if (lp == 0 && HIWORD(wp) == 0) menus_.Command(LOWORD(wp));
        return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        // Controls that lie on the form itself stand on the form's colour.
        const COLORREF back = ToColorRef(form.Style.BackColor);
        SetBkColor(reinterpret_cast<HDC>(wp), back);
        SetDCBrushColor(reinterpret_cast<HDC>(wp), back);
        return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    case WM_DPICHANGED:
        DpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_GETMINMAXINFO:
        // Its client area has a fixed size in twips: the window may be larger than the
        // screen (a small screen at a high DPI) rather than cut to it.
        if (!form.Style.Maximized && !form.Style.Area && form.Style.ClientWidth > 0) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
            const DWORD ws = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
            const RECT designed = InitialRect(form.Style, ws & ~(WS_MAXIMIZE | WS_MINIMIZE | WS_VISIBLE), ex,
                                              GetMenu(hwnd) != nullptr, Dpi());
            limits->ptMaxTrackSize.x = std::max<LONG>(limits->ptMaxTrackSize.x, designed.right - designed.left);
            limits->ptMaxTrackSize.y = std::max<LONG>(limits->ptMaxTrackSize.y, designed.bottom - designed.top);
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE && hasControls_) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) lastFocus_ = focus;
        }
        break;
    case WM_SETFOCUS:
        if (hasControls_) {
            FocusControl();
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // A window of real controls has its keys from the message loop (HandleDialogKeys);
        // the others here, the key's auto-repeat marked.
        if (!hasControls_) {
            const int shift = KeyShiftState() | ((lp & (1 << 30)) ? toolkit::RepeatMask : 0);
            if (form.Form_KeyDown(static_cast<int>(wp), shift)) {
                // The character the key makes (Space's) is the key's too: no key press.
                MSG made;
                PeekMessageW(&made, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE);
                return 0;
            }
        }
        break;
    case WM_CHAR:
        KeyPress(static_cast<wchar_t>(wp));
        return 0;
    case WM_LBUTTONDOWN:
        pressedLabel_ = ClickableLabelAt(form.Controls(), nullptr, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)},
                                         TwipsPerPixel());
        return 0;
    case WM_LBUTTONUP: {
        // A click on a label that takes clicks is the label's; any other release the form's.
        toolkit::Label* label = ClickableLabelAt(form.Controls(), nullptr,
                                                 POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, TwipsPerPixel());
        const bool labelClick = label && label == pressedLabel_;
        pressedLabel_ = nullptr;
        if (labelClick)
            label->Click();
        else
            form.Form_MouseUp(toolkit::LeftButton);
        return 0;
    }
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
        const auto reason = (lp & ENDSESSION_LOGOFF) ? toolkit::CloseReason::LogOff : toolkit::CloseReason::Shutdown;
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

void FormWindow::RequestUpdate() {
    if (updatePosted_ || !hwnd_) return;
    updatePosted_ = PostMessageW(hwnd_.Get(), kUpdateMessage, 0, 0) != FALSE;
}

void FormWindow::UpdateBindings() {
    // By index: an event's handler may bind controls added since.
    for (size_t i = 0; i < bindings_.size() && form_ && !owner_.Ended(); ++i) bindings_[i]->Update();
}

bool FormWindow::PictureWaiting() const {
    // Only what the form paints itself; the panels of containers paint what they hold.
    // A hidden image may wait too: for the size of the picture it is about to show.
    for (toolkit::Control* c : form_->Controls()) {
        auto* binding = dynamic_cast<ControlBinding*>(c->Peer());
        if (!c->Parent() && binding && binding->Waiting()) return true;
    }
    return false;
}

void FormWindow::DpiChanged(int dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    HWND hwnd = hwnd_.Get();
    SetWindowIcons(hwnd, dpi);
    // A maximized form keeps covering its monitor; others take the size Windows suggests.
    if (!form_->Style.Maximized)
        SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Fonts and boxes again from their twips; containers come before what they hold.
    for (auto& b : bindings_)
        if (auto* child = dynamic_cast<ChildBinding*>(b.get())) child->Relayout();
    RequestUpdate();  // pictures at the new pixel size
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

std::vector<HWND> FormWindow::TabStops() const {
    std::vector<HWND> stops;
    if (!form_) return stops;
    for (toolkit::Control* c : form_->Controls()) {
        auto* child = dynamic_cast<ChildBinding*>(c->Peer());
        HWND w = child ? child->Window() : nullptr;
        if (!w || !IsWindowVisible(w) || !IsWindowEnabled(w)) continue;
        if (GetWindowLongPtrW(w, GWL_STYLE) & WS_TABSTOP) stops.push_back(w);
    }
    return stops;
}

void FormWindow::MoveFocus(bool backwards) {
    const std::vector<HWND> stops = TabStops();
    if (stops.empty()) return;
    HWND focus = GetFocus();
    size_t at = stops.size();
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == focus || IsChild(stops[i], focus)) at = i;
    size_t next = 0;
    if (at == stops.size())
        next = backwards ? stops.size() - 1 : 0;
    else
        next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    // The focus rectangles show from the first navigation key on, as in dialogs.
    SendMessageW(hwnd_.Get(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    SetFocus(stops[next]);
}

void FormWindow::FocusControl() {
    HWND hwnd = hwnd_.Get();
    if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd, lastFocus_) && IsWindowVisible(lastFocus_) &&
        IsWindowEnabled(lastFocus_)) {
        SetFocus(lastFocus_);
        return;
    }
    const std::vector<HWND> stops = TabStops();
    if (!stops.empty()) SetFocus(stops.front());
}

bool FormWindow::HandleDialogKeys(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (!root || GetClassLongPtrW(root, GCW_ATOM) != RegisterFormClass(&FormWindow::Proc)) return false;
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(root, GWLP_USERDATA));
    // The show's windows have no real controls: their keys stay theirs.
    if (!self || !self->hasControls_ || !self->form_ || self->owner_.Ended()) return false;
    BusyCursor busy;  // Enter may open a large folder
    if (msg.message == WM_KEYDOWN) {
        HWND focus = GetFocus();
        ChildBinding* focused = nullptr;
        for (HWND w = focus; w && w != root && !focused; w = GetParent(w)) focused = ChildBinding::FromWindow(w);
        const LRESULT code = focus ? SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
        // A control that wants this key whole (a dropped list's Enter and Escape) gets it.
        if (code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) return IsDialogMessageW(root, &msg) != FALSE;
        const int shift = KeyShiftState();
        // The window's own keys first; it may close on one.
        if (self->form_->Form_KeyDown(static_cast<int>(msg.wParam), shift)) return true;
        if (msg.wParam == VK_TAB && !(shift & (toolkit::CtrlMask | toolkit::AltMask)) && !(code & DLGC_WANTTAB)) {
            self->MoveFocus((shift & toolkit::ShiftMask) != 0);
            return true;
        }
        if (focused && focused->OnDialogKey(msg.wParam)) return true;
    }
    return IsDialogMessageW(root, &msg) != FALSE;
}

void FormWindow::Paint() {
    PaintDc paint(hwnd_.Get());
    // A picture still decoding: the last frame stays until it has arrived, so the new
    // picture and its caption appear together. The arrival asks for this paint again.
    if (painted_ && PictureWaiting()) return;
    painted_ = true;
    RECT client;
    GetClientRect(hwnd_.Get(), &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;

    const COLORREF back = ToColorRef(form_->Style.BackColor);
    ScopedBrush backBrush(CreateSolidBrush(back));
    ScopedMemoryDc buffer(CreateCompatibleDC(paint.Get()));
    // A window that fades paints into the bitmap its fades keep; any other into one of
    // its own for this paint.
    ScopedBitmap surface;
    HBITMAP canvas = fade_.Canvas(width, height);
    if (!canvas) {
        surface.Reset(CreateCompatibleBitmap(paint.Get(), width, height));
        canvas = surface.Get();
    }
    ScopedMemoryDc source(CreateCompatibleDC(paint.Get()));
    if (!buffer || !canvas || !source) {  // out of GDI resources: at least the background
        FillRect(paint.Get(), &client, backBrush.Get());
        return;
    }
    SelectObjectScope selectSurface(buffer.Get(), canvas);
    FillRect(buffer.Get(), &client, backBrush.Get());

    BindControls();
    // The controls inside containers are drawn by their containers' panels. The texts go
    // over the pictures as the frame reaches the screen: a fade mixes the pictures only.
    const PaintContext ctx{buffer.Get(), source.Get(), TwipsPerPixel(), Dpi(), back};
    PaintDrawnLayer(form_->Controls(), nullptr, ctx, ControlBinding::Pictures);
    fade_.Present(hwnd_.Get(), paint.Get(), buffer.Get(), width, height, [this](HDC dc) { PaintTexts(dc); });
}

void FormWindow::PaintTexts(HDC target) {
    if (!form_) return;
    ScopedMemoryDc source(CreateCompatibleDC(target));
    const PaintContext ctx{target, source.Get(), TwipsPerPixel(), Dpi(), ToColorRef(form_->Style.BackColor)};
    PaintDrawnLayer(form_->Controls(), nullptr, ctx, ControlBinding::Texts);
}

}  // namespace win32
