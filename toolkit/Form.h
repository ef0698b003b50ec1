// A window as the programs see it: load, close request, unload and input events.
// The win32 binding (or a test fake) implements FormPeer and drives the events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/WindowSystem.h"

namespace toolkit {

class Control;

// Why a window is asked to close.
enum class CloseReason { Program, CloseCommand, TaskList, LogOff, Shutdown };

enum MouseButton { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

// Key codes of the key events (the system's virtual-key codes), and their shift state.
enum KeyCode {
    KeyTab = 0x09,
    KeyReturn = 0x0D,
    KeyEscape = 0x1B,
    KeySpace = 0x20,
    KeyLeft = 0x25,
    KeyRight = 0x27,
    KeyInsert = 0x2D,
    KeyDelete = 0x2E,
    KeyApps = 0x5D  // the context-menu key
};
// RepeatMask marks a key event that the key's auto-repeat sent (the key was down already).
enum ShiftState { ShiftMask = 1, CtrlMask = 2, AltMask = 4, RepeatMask = 8 };

// How the real window looks; the binding reads it when it creates the window.
struct FormStyle {
    std::string Caption;
    std::uint32_t BackColor = 0x000000;  // 0xRRGGBB
    enum class Border { None, FixedSingle } BorderStyle = Border::None;
    bool TitleBar = false;       // caption, control box, minimize and maximize buttons
    bool Maximized = true;
    // A window that is not maximized: the size of its client area in twips, converted
    // with its DPI; it opens centred on the screen. Zero: half the work area.
    float ClientWidth = 0, ClientHeight = 0;
    // When set, the window covers exactly this part of the screen instead.
    std::optional<ScreenArea> Area;
    // A window owned by another stays above it and goes with it.
    const class Form* Owner = nullptr;
    bool ShowInTaskbar = false;
    bool Moveable = false;
};

// What a form needs from its real window.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual float TwipsPerPixel() const = 0;  // 1440 / DPI
    virtual float Width() const = 0;          // outer size in twips
    virtual float Height() const = 0;
    virtual void Redraw() = 0;                // a control the window draws changed
    virtual void Destroy() = 0;               // the close went ahead: the window goes
    virtual std::intptr_t Handle() const = 0; // native window handle, as a number
    // The next frame drawn fades in over the one on screen now, over about ms
    // milliseconds. Without it a new frame replaces the old one at once.
    virtual void FadeIn(int /*ms*/) {}
};

class Form {
public:
    Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form() = default;

    // Event handlers; a window overrides the ones it handles.
    virtual void Form_Load() {}
    virtual bool Form_QueryUnload(CloseReason) { return false; }  // true refuses the close
    virtual void Form_Unload() {}
    virtual void Form_KeyPress(int /*character*/) {}
    // A key pressed in a window that holds controls, before the control with the focus
    // gets it; true when the window took it. Keys a control takes whole (a dropped list's
    // Enter and Escape) never come here.
    virtual bool Form_KeyDown(int /*key*/, int /*shift*/) { return false; }
    virtual void Form_MouseUp(int /*button*/) {}
    virtual void Form_MouseMove() {}

    // Runs the close request; when not refused, unloads the window and destroys it.
    // Returns true when the window closed.
    bool RequestClose(CloseReason reason);

    // Called by the binding. A mouse-move message only counts as a move when the
    // pointer's screen position differs from the last one the window knew.
    void SetPointerPosition(int screenX, int screenY);
    void RaiseMouseMove(int screenX, int screenY);

    FormStyle Style;

    float Width() const;
    float Height() const;
    float TwipsPerPixel() const;
    std::intptr_t Handle() const;
    // What the window draws next fades in over what it shows now (see FormPeer::FadeIn).
    void FadeIn(int ms);
    bool Unloaded() const { return unloaded_; }

    void AttachPeer(FormPeer* peer) { peer_ = peer; }
    FormPeer* Peer() const { return peer_; }
    const std::vector<Control*>& Controls() const { return controls_; }

private:
    friend class Control;
    void Register(Control* c) { controls_.push_back(c); }
    void Unregister(Control* c);

    FormPeer* peer_ = nullptr;
    std::vector<Control*> controls_;
    bool unloaded_ = false;
    bool havePointer_ = false;
    int pointerX_ = 0, pointerY_ = 0;
};

}  // namespace toolkit
