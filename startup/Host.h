// What the start-up module asks of the operating system, as intents without Windows types:
// which family of Windows this is, whether a screen-saver password is in use, the
// saver-running state, topmost, the pointer, the password prompt and change, embedding in
// a preview pane. The Windows side (win32/platform/WinHost) makes the platform calls each
// stands for, with their exact arguments; the native tests use a recording fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace startup {

// The family of the operating system, as WinPlatform names it ("9x", "NT", "Unknown").
enum class Platform { Win9x, NT, Unknown };

// Windows are told by their handles, as numbers (HostWnd, a 32-bit value, sign-extended).
class Host {
public:
    virtual ~Host() = default;

    // The operating system's family, from its version record; Unknown when the record
    // cannot be had or names another family.
    virtual Platform SystemPlatform() = 0;
    // Whether a top-level window titled "Display Properties" (the system's display
    // settings) exists.
    virtual bool DisplayPropertiesOpen() = 0;

    // Whether the user's screen-saver password setting is on; false when it cannot be
    // read. Read anew at every call.
    virtual bool PasswordSettingOn() = 0;
    // Tells the system that a screen saver runs, or that it no longer does.
    virtual void SetSaverRunning(bool running) = 0;
    // Puts the window above every window that is not topmost, or back among them; its
    // place and size stay.
    virtual void SetTopmost(std::intptr_t window, bool topmost) = 0;
    // One step of the system's pointer display counter: up to show, down to hide.
    virtual void ShowPointer(bool show) = 0;
    // The system's password prompt over the window: whether the right password was typed;
    // nothing when the prompt cannot be shown at all.
    virtual std::optional<bool> VerifyPassword(std::intptr_t window) = 0;
    // The system's password-change dialog of the screen saver, over parent; false when it
    // cannot be shown at all.
    virtual bool ChangePassword(std::intptr_t parent) = 0;
    // Makes the window a child of the pane that covers the pane's client area, shown
    // without taking the focus and keeping its place among its siblings.
    virtual void EmbedInPane(std::intptr_t window, std::intptr_t pane) = 0;
    // Whether the handle names an existing window.
    virtual bool WindowExists(std::intptr_t window) = 0;

    // The command line's argument text: what follows the program's path, as given.
    virtual std::string ArgumentText() = 0;
    // Run mode only: claims this program's run-mode mark (a named mutex) and reports
    // whether another copy already held it.
    virtual bool AnotherCopyRunning() = 0;
    // The directory holding the program, without a trailing "\" unless it is a root;
    // empty when it cannot be told.
    virtual std::string ProgramDirectory() = 0;
    // The process's current directory, in the same form.
    virtual std::string CurrentDirectory() = 0;
};

}  // namespace startup
