// Entry point of Drowsel.scr: the real window system and picture decoding, the
// pictures' directory taken from the program's own path, then the message loop.
// The command line is not read: every start runs the same full-screen show.
#include <windows.h>

#include <memory>
#include <string>

#include "fixedshow/DrowselWindow.h"
#include "win32/platform/Directories.h"
#include "win32/platform/WinPictureSource.h"
#include "win32/platform/WinWindowSystem.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    win32::WinPictureSource pictures;
    auto windows = std::make_unique<win32::WinWindowSystem>();
    fixedshow::MainForm form(*windows, pictures, win32::ProgramDirectory());
    windows->Load(form);
    const int code = win32::RunMessageLoop();
    // The window goes before the form it shows.
    windows.reset();
    return code;
}
