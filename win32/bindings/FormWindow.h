// The real window of a toolkit form: creates it from the form's style, turns window
// messages into the form's events, paints the drawn controls, hosts the real child
// controls (their notifications, fonts, DPI changes, keyboard navigation) and the menu.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/Form.h"
#include "win32/bindings/ChildBinding.h"
#include "win32/bindings/ControlBinding.h"
#include "win32/bindings/FadePresenter.h"
#include "win32/bindings/MenuBinding.h"
#include "win32/platform/Scoped.h"

namespace win32 {

// The window system a form window belongs to.
class FormWindowOwner {
public:
    // True once the program has ended: no window handles any further event.
    virtual bool Ended() const = 0;
    // A form window is gone (closed, or destroyed with its parent).
    virtual void WindowDestroyed() = 0;

protected:
    ~FormWindowOwner() = default;
};

class FormWindow : public toolkit::FormPeer, private ControlHost {
public:
    FormWindow(toolkit::Form& form, FormWindowOwner& owner);
    // A window still alive is destroyed without raising any event of the form.
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    // Creates the window hidden and attaches itself and the control bindings.
    bool Create();
    // Shows the window, recording the pointer's position first.
    void Show();
    // Attaches a binding to each control of a bound kind that has none yet.
    void BindControls();
    // The program has ended: stops the timers and lets go of what the bindings hold.
    void Silence();

    bool Alive() const { return static_cast<bool>(hwnd_); }
    bool IsFor(const toolkit::Form& form) const { return formKey_ == &form; }

    // For the message loop: handles msg when it is a navigation key (Tab, arrows, Enter,
    // access keys) of a form window that holds real controls. True when it was handled;
    // otherwise the loop translates and dispatches it as usual.
    static bool HandleDialogKeys(MSG& msg);

    float TwipsPerPixel() const override;
    float Width() const override;
    float Height() const override;
    void Redraw() override;
    void Destroy() override;
    std::intptr_t Handle() const override;
    void FadeIn(int ms) override { fade_.Begin(ms); }

private:
    // ControlHost
    HWND Window() const override { return hwnd_.Get(); }
    int Dpi() const override;
    HFONT DialogFont() override;
    UINT NewControlId() override { return nextControlId_++; }
    void ControlCreated() override { hasControls_ = true; }
    void RequestUpdate() override;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void Paint();
    // The texts the form draws itself (its labels), into target, over the pictures.
    void PaintTexts(HDC target);
    // Runs every binding's Update(), until one of them raises an event that closes the window.
    void UpdateBindings();
    // A shown picture is still being decoded: the last frame stays.
    bool PictureWaiting() const;
    void Detach();
    void KeyPress(wchar_t unit);
    void DpiChanged(int dpi, const RECT& suggested);
    // Tab order: the form's control order, over the real controls that take the focus.
    std::vector<HWND> TabStops() const;
    void MoveFocus(bool backwards);
    void FocusControl();

    toolkit::Form* form_;        // null once the window is gone
    const toolkit::Form* formKey_;
    FormWindowOwner& owner_;
    ScopedWindow hwnd_;
    std::vector<std::unique_ptr<ControlBinding>> bindings_;
    MenuBar menus_;
    UINT_PTR nextTimerId_ = 1;
    UINT nextControlId_ = 100;  // above IDOK and IDCANCEL, which the dialog keys send
    int dpi_ = 0;
    ScopedFont dialogFont_;
    int dialogFontDpi_ = 0;
    bool hasControls_ = false;
    HWND lastFocus_ = nullptr;
    toolkit::Control* pressedLabel_ = nullptr;
    wchar_t pendingHighSurrogate_ = 0;
    bool painted_ = false;  // the first paint draws even while a picture is on its way
    bool updatePosted_ = false;
    FadePresenter fade_;  // how frames reach the screen: at once, or fading in
};

}  // namespace win32
