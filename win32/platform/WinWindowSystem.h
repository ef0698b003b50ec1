// The toolkit's window system on Windows: real windows for forms, and the message loop
// the programs run until they end.
#pragma once

#include <memory>

#include "toolkit/WindowSystem.h"

namespace win32 {

// Forms loaded here must outlive their windows or this object, whichever goes first;
// destroying it destroys every window still open without raising any form event.
class WinWindowSystem : public toolkit::WindowSystem {
public:
    WinWindowSystem();
    ~WinWindowSystem() override;
    WinWindowSystem(const WinWindowSystem&) = delete;
    WinWindowSystem& operator=(const WinWindowSystem&) = delete;

    // Loading a form whose window is open does nothing. When the window cannot be
    // created the form's load handler does not run and the message loop is told to end.
    void Load(toolkit::Form& form) override;
    void Show(toolkit::Form& form) override;
    // Stops every timer, ignores every further message and ends the message loop.
    void EndProgram() override;
    std::vector<toolkit::Monitor> Monitors() override;
    bool Ended() const;

private:
    class Windows;
    std::unique_ptr<Windows> windows_;
};

// Runs the thread's message loop until the program ends: EndProgram, or the last form
// window gone. Returns the program's exit code.
int RunMessageLoop();

}  // namespace win32
