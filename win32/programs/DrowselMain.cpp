// Entry point of Drowsel.scr: the real window system and picture decoding, the
// pictures' directory taken from the program's own path, then the message loop.
// The command line is not read: every start runs the same full-screen show.
#include <windows.h>

#include <memory>
#include <string>

#include "fixedshow/MainForm.h"
#include "win32/platform/WinPictureSource.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinWindowSystem.h"

namespace {

// The directory of the running program, without its trailing "\" (a program in a drive
// root gives "C:"), so that the directory, "\" and a file name form a valid path.
std::string ProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return ".";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) return ".";  // longer than any Windows path
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return ".";
    return win32::Narrow(path.substr(0, slash));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // WIC decodes BMP and PNG; without COM those pictures show as background only.
    win32::ComApartment com;
    win32::WinPictureSource pictures;
    auto windows = std::make_unique<win32::WinWindowSystem>();
    fixedshow::MainForm form(*windows, pictures, ProgramDirectory());
    windows->Load(form);
    const int code = win32::RunMessageLoop();
    // The window goes before the form it shows.
    windows.reset();
    return code;
}
