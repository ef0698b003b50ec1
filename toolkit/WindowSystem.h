// Creates and shows the real windows of forms. The win32 binding implements it; the
// native tests use a fake.
#pragma once

#include <vector>

namespace toolkit {

class Form;

// A part of the screen in pixels, as the system lays out its monitors.
struct ScreenArea {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

struct Monitor {
    ScreenArea Area;
    bool Primary = false;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Creates the form's window, hidden, binds its controls (timers among them) and
    // runs the form's load handler.
    virtual void Load(Form& form) = 0;
    // Shows a loaded form, not modal.
    virtual void Show(Form& form) = 0;
    // Ends the program at once: no further event of any window is handled.
    virtual void EndProgram() = 0;
    // The monitors of the desktop, the primary one among them.
    virtual std::vector<Monitor> Monitors() = 0;
};

}  // namespace toolkit
