// Drives whole programs in the whole-program tests: starts them, finds their windows and
// message boxes, types and moves the mouse as a user would, reads the screen, and bounds
// every wait so that a hung program fails its test instead of hanging the run.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "win32/platform/Scoped.h"

namespace driver {

using Millis = std::chrono::milliseconds;

// A Unix path ("/work/x") becomes the Z: path Wine maps it to ("Z:\work\x"); in any
// path "/" becomes "\".
std::string WindowsPath(const std::string& path);

// Paths of the programs under test: from the command line of the test program
// (--lumora=, --drowsel=, --target=) or else from the build.
void TakeProgramArguments(int argc, char** argv);
std::string LumoraPath();
std::string DrowselPath();
std::string TargetPath();  // the driver's own test window program

// Polls condition every 10 ms until it holds (true) or bound has passed (false).
bool WaitUntil(const std::function<bool()>& condition, Millis bound);

// One program under test. Its process lives in a job that ends it when the test
// program ends, however that happens; the destructor ends it too.
class Program {
public:
    // Starts path (Unix or Windows form) with the argument text, in workingDir (empty:
    // the test program's own). Check Started(); Describe() says why it did not.
    Program(const std::string& path, const std::string& arguments,
            const std::string& workingDir = "");
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    DWORD Id() const { return pid_; }
    bool Running() const;
    std::optional<DWORD> ExitCode() const;  // once the program has ended

    // Visible top-level windows of the process, message boxes included.
    std::vector<HWND> Windows() const;
    // The first visible top-level window that is no message box (or, with className,
    // one of that class). Null when none came within bound or the program ended.
    HWND WaitForWindow(Millis bound, const std::string& className = "") const;
    // A message box (dialog class "#32770") of the process.
    HWND WaitForMessageBox(Millis bound) const;
    // The exit code. When the program does not end within bound it is killed and
    // nothing comes back; Describe() then says so.
    std::optional<DWORD> WaitForExit(Millis bound);
    void Kill();

    // For failure messages: what was started and how it stands.
    std::string Describe() const;

private:
    std::string what_;
    std::string note_;
    win32::ScopedHandle job_;
    win32::ScopedHandle process_;
    DWORD pid_ = 0;
};

// Every thread of a program held still for as long as the object lives: what the screen
// shows stays, and input sent meanwhile waits in its queue, to be taken before its next
// timer tick. A test looks and answers within one moment of the program's time so.
class Frozen {
public:
    explicit Frozen(const Program& program);
    ~Frozen();
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;
    bool Ok() const { return !threads_.empty(); }

private:
    std::vector<win32::ScopedHandle> threads_;
};

// Window texts, read with a time-out so that a hung window cannot block the test.
std::string WindowText(HWND window);
std::string ClassName(HWND window);
std::string DialogItemText(HWND dialog, int id);
// The real control of window named name by the toolkit ("Dir2", "Modes(1)"), found
// through the control-name property the bindings give each one; null when none.
HWND FindControl(HWND window, const std::string& name);
// The message text of a message box.
std::string MessageBoxText(HWND box);
// Presses the box's OK (or only) button; true once the box has gone.
bool DismissMessageBox(HWND box);
// Presses the box's button of that id (IDYES, IDNO, ...); true once the box has gone.
bool AnswerMessageBox(HWND box, int id);

// Makes window the foreground window, where typed keys go; true once it is.
bool Activate(HWND window);
// Keyboard input through SendInput, to whatever window has the focus.
void TypeText(const std::string& utf8);  // each character as its key (with Shift) or as a Unicode key
void PressKey(WORD virtualKey);          // down and up
void KeyDown(WORD virtualKey);
void KeyUp(WORD virtualKey);

// Mouse input in screen pixels. Moves are sent at least 30 ms apart: closer ones are
// merged into one WM_MOUSEMOVE by the receiving queue.
enum class Button { Left, Right, Middle };
void MoveMouse(int x, int y);
void MouseDown(Button button = Button::Left);
void MouseUp(Button button = Button::Left);
void Click(Button button = Button::Left);
POINT CursorPosition();

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool Contains(const Rect& o) const {
        return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
    }
};
std::string ToString(const Rect& rect);  // "(l,t)-(r,b)"
Rect ScreenRect();                       // the primary screen
Rect WindowRect(HWND window);
Rect ClientRectOnScreen(HWND window);

// The pixels of a screen region at the moment it was taken, as 0xRRGGBB.
class Capture {
public:
    explicit Capture(const Rect& region);
    bool Ok() const { return !pixels_.empty(); }
    const Rect& Region() const { return region_; }
    // x and y are screen coordinates inside the region; outside it gives 0xFFFFFFFF.
    std::uint32_t Pixel(int x, int y) const;
    // Writes a 24-bit BMP, to look at when a test fails.
    bool SaveBmp(const std::string& path) const;

private:
    Rect region_;
    std::vector<std::uint32_t> pixels_;
};
Capture CaptureScreen();
std::uint32_t ScreenPixel(int x, int y);
std::string ColorText(std::uint32_t rgb);  // "#RRGGBB"

// A fresh directory under the temporary directory, removed with its files at the end.
using TempDirectory = testsupport::TempDir;

// Copies file into directory under its own name; the new path, or empty on failure.
std::string CopyInto(const std::string& file, const std::string& directory);
// The whole file, read while its writer may still append to it; empty when it cannot be read.
std::string ReadShared(const std::string& path);

// Sets an environment variable of this process, which the programs it starts inherit,
// and removes it again.
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name_;
};

}  // namespace driver
