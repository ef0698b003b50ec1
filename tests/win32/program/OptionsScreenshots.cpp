// options_screenshots <Lumora.scr> <picture> <pictures.bmp> [<music dir> <song> <mp3.bmp>
//                     [<show-menu.bmp>]]
//
// Photographs the options window for the README: starts Lumora.scr /c in its own
// directory (its Lumora.ini chooses what the window shows), previews <picture> of File1
// and saves the Pictures page; then, when asked, opens <music dir> in Dir3, names <song>
// in the song test and saves the MP3 page; then, when asked, opens the Show menu over the
// Pictures page and saves that. Each picture is the window below its title bar. Exits 1
// when a step fails.
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "OptionsDriving.h"
#include "win32/platform/Utf8.h"

using namespace std::chrono_literals;

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "options_screenshots: %s\n", what.c_str());
    return 1;
}

// The window from its menu bar down: the title bar is left out.
driver::Capture Shot(HWND window) {
    const driver::Rect outer = driver::WindowRect(window), client = driver::ClientRectOnScreen(window);
    const int menu = GetSystemMetrics(SM_CYMENU) + 1;
    return driver::Capture(driver::Rect{outer.left, client.top - menu, outer.right, outer.bottom});
}

bool Same(const driver::Capture& a, const driver::Capture& b) {
    if (!(a.Region() == b.Region())) return false;
    const driver::Rect& r = a.Region();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

// Saves the window once it shows what the step before did: it has changed from before
// (when given) and two looks a tenth of a second apart agree.
bool SaveWindow(HWND window, const std::string& bmp, const driver::Capture* before = nullptr) {
    const driver::Rect screen = driver::ScreenRect();
    driver::MoveMouse(screen.right - 1, screen.bottom - 1);  // the pointer out of the picture
    driver::Capture last = Shot(window);
    const bool settled = driver::WaitUntil(
        [&] {
            std::this_thread::sleep_for(100ms);
            driver::Capture now = Shot(window);
            const bool done = (!before || !Same(now, *before)) && Same(now, last);
            last = std::move(now);
            return done;
        },
        20s);
    return settled && last.SaveBmp(bmp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: options_screenshots <Lumora.scr> <picture> <pictures.bmp> "
                             "[<music dir> <song> <mp3.bmp> [<show-menu.bmp>]]\n");
        return 2;
    }
    auto arg = [&](int i) { return win32::Narrow(argv[i], static_cast<int>(wcslen(argv[i]))); };
    // Screen pixels as they are, at any DPI.
    SetProcessDPIAware();

    const std::string scr = arg(1);
    const std::string dir = scr.substr(0, scr.find_last_of('\\'));
    // The preview's picture is decoded off the window thread; its line in the timing log
    // says when it has been painted.
    driver::TempDirectory temp("options-screenshots");
    const std::string log = temp.File("timing.log");
    driver::ScopedEnvironment timing("LUMORA_TIMING_LOG", log);
    optionsdriving::OptionsWindow options;
    const std::string failure = options.Start(scr, dir);
    if (!failure.empty()) return Fail(failure);

    if (!options.ClickEntry("File1", arg(2))) return Fail("File1 does not list " + arg(2));
    if (!driver::WaitUntil([&] { return driver::ReadShared(log).find("\\" + arg(2) + "\r\n") != std::string::npos; },
                           20s))
        return Fail("the preview does not show " + arg(2));
    if (!SaveWindow(options.Window(), arg(3))) return Fail("cannot save " + arg(3));

    if (argc >= 7) {
        options.ShowTab(1);
        if (!options.WaitShown("Dir3")) return Fail("the MP3 page does not show");
        if (!options.ClickEntry("Dir3", arg(4), true)) return Fail("Dir3 does not list " + arg(4));
        const driver::Capture before = Shot(options.Window());
        if (!options.ClickEntry("File3", arg(5))) return Fail("File3 does not list " + arg(5));
        if (!SaveWindow(options.Window(), arg(6), &before)) return Fail("cannot save " + arg(6));
    }
    if (argc == 8) {
        options.ShowTab(0);
        if (!options.WaitShown("File1")) return Fail("the Pictures page does not show");
        const driver::Capture before = Shot(options.Window());
        if (!options.ChooseMenu('S', {})) return Fail("the Show menu does not open");
        if (!SaveWindow(options.Window(), arg(7), &before)) return Fail("cannot save " + arg(7));
        driver::PressKey(VK_ESCAPE);
        driver::PressKey(VK_ESCAPE);
    }
    options.Exit();
    if (!options.Process().WaitForExit(10s)) return Fail("the window did not close on Exit");
    return 0;
}
