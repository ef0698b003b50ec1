// The base of the bindings that make a real child control: the control is created when
// its toolkit control is first shown (a hidden data list never costs a window), placed
// from its twips inside its container, named for other processes, and told by its parent
// window of the notifications it sends. State mirrored into the control never comes back
// as a user event: notifications that arrive while the binding mirrors are dropped.
#pragma once

#include <windows.h>

#include "toolkit/Control.h"
#include "win32/bindings/ControlBinding.h"
#include "win32/platform/Scoped.h"

namespace win32 {

// What the form window gives the bindings of its form's controls.
class ControlHost {
public:
    virtual HWND Window() const = 0;
    virtual int Dpi() const = 0;
    // The system's dialog font at the window's DPI; owned by the host.
    virtual HFONT DialogFont() = 0;
    virtual UINT NewControlId() = 0;
    // A binding made a real control (the window then navigates by keyboard).
    virtual void ControlCreated() = 0;
    // Runs the bindings' Update() once the message being handled now is done.
    virtual void RequestUpdate() = 0;

protected:
    ~ControlHost() = default;
};

// Registers a window class of this program with an arrow cursor (and the icons, when
// given); its atom, 0 on failure.
ATOM RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style = 0, HICON icon = nullptr,
                         HICON smallIcon = nullptr);

// The shift state of the key or button being handled: toolkit::ShiftMask, CtrlMask, AltMask.
int KeyShiftState();

class ChildBinding : public ControlBinding {
public:
    ChildBinding(toolkit::Control& control, ControlHost& host);
    ~ChildBinding() override;

    // The binding of a real control made here, or null.
    static ChildBinding* FromWindow(HWND window);
    // Hands a notification that a control sent its parent (WM_COMMAND, WM_NOTIFY,
    // WM_DRAWITEM, WM_CTLCOLOR*) to the control's binding. True when it was handled.
    static bool Route(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    void StateChanged(toolkit::Control& control, const toolkit::ChangeNotice& notice) override;
    void WindowGone() override;

    HWND Window() const { return hwnd_.Get(); }
    toolkit::Control& Control() const { return control_; }
    // Creates the real control now if the control is shown; true when it exists.
    bool Ensure();
    // The window (and the offset inside it) that holds the real controls of this
    // control's children; only containers have one.
    virtual HWND ChildrenWindow(POINT& origin) {
        origin = POINT{0, 0};
        return nullptr;
    }
    // The window's DPI changed: the font and the box again.
    virtual void Relayout();
    // A key pressed while the control has the focus, before the dialog keys are handled.
    virtual bool OnDialogKey(WPARAM /*virtualKey*/) { return false; }

protected:
    // Creates the control, hidden, at box (pixels in parent) with the given id.
    virtual HWND CreateControl(HWND parent, const RECT& box, UINT id) = 0;
    // Everything of the control's state, right after creation.
    virtual void MirrorAll() {}
    // A change other than bounds, visibility and enabled state.
    virtual void Mirror(const toolkit::ChangeNotice& /*notice*/) {}
    // The control's box in pixels, in its parent window's client coordinates.
    virtual RECT Box(POINT origin) const;
    // Notifications from the parent, never while mirroring.
    virtual bool OnCommand(int /*code*/, LRESULT& /*result*/) { return false; }
    virtual bool OnNotify(NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    virtual bool OnCtlColor(HDC /*dc*/, LRESULT& /*result*/) { return false; }
    // Messages to the control itself; true when handled (result is then returned).
    virtual bool OnControlMessage(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT& /*result*/) {
        return false;
    }
    // The control's own handling of a message, under the subclass.
    LRESULT CallOriginal(UINT msg, WPARAM wp, LPARAM lp);
    // Moves the control to its box again.
    void Place();

    float TwipsPerPixel() const { return 1440.0f / static_cast<float>(host_.Dpi()); }
    // True while state is being mirrored into the control.
    bool Mirroring() const { return mirroring_ > 0; }
    class MirrorScope {
    public:
        explicit MirrorScope(ChildBinding& b) : b_(b) { ++b_.mirroring_; }
        ~MirrorScope() { --b_.mirroring_; }
        MirrorScope(const MirrorScope&) = delete;
        MirrorScope& operator=(const MirrorScope&) = delete;

    private:
        ChildBinding& b_;
    };

    toolkit::Control& control_;
    ControlHost& host_;

private:
    bool Create();
    HWND ParentWindow(POINT& origin);
    // Later controls lie above earlier ones, as the form stacks them.
    void Stack();
    static LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    ScopedWindow hwnd_;
    WNDPROC original_ = nullptr;  // the control's procedure under the subclass
    int mirroring_ = 0;
    bool gone_ = false;  // the form window is gone: the control is no longer reached
};

}  // namespace win32
