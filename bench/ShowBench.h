// What the benchmarks of the display window share: a show host for a window in run mode
// whose program directory (the settings file's) and start directory are both programDir,
// and a display window over the real files, pictures, settings and window system in the
// benchmark's own process. Saver mode is left alone: a benchmark neither hides the pointer
// nor takes the screen.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/Timing.h"
#include "display/MainForm.h"
#include "display/ShowHost.h"
#include "settings/Settings.h"
#include "support/PictureWriter.h"
#include "tests/FakeDialogs.h"
#include "tests/FakePlayer.h"
#include "toolkit/FileSystem.h"
#include "toolkit/FolderLister.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/WinPictureSource.h"
#include "win32/platform/WinSettingsStorage.h"
#include "win32/platform/WinWindowSystem.h"

namespace bench {

struct RunHost : display::ShowHost {
    std::string programDir;
    Mode RunMode() const override { return Mode::Run; }
    void EnterSaverMode(toolkit::Form&) override {}
    void LeaveSaverMode(toolkit::Form&) override {}
    bool RefuseClose(toolkit::Form&, toolkit::CloseReason) override { return false; }
    bool HostPaneAlive() override { return true; }
    std::string SettingsPath() override { return toolkit::JoinPath(programDir, settings::FileName); }
    std::string StartDirectory() override { return programDir; }
};

// Handles the thread's window messages, waiting at most ms for the first.
inline void PumpMessages(DWORD ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One display window with the settings file settingsText in program, in this process.
struct ShowWindow {
    RunHost host;
    win32::WinWindowSystem windows;
    FakePlayerFactory players;
    FakeDialogs dialogs;
    win32::WinFileSystem files;
    win32::WinPictureSource pictures;
    win32::WinSettingsStorage storage;
    toolkit::ListerAtOnce lister{files};  // the show lists its folders itself
    toolkit::Machine machine{windows, dialogs, files, pictures, players, lister};
    std::unique_ptr<display::MainForm> form;

    ShowWindow(const std::string& program, const std::string& settingsText) {
        host.programDir = program;
        testsupport::WriteBytes(toolkit::JoinPath(program, settings::FileName), settingsText);
        form = std::make_unique<display::MainForm>(host, machine, storage);
    }
    // Loads the window and shows it: a tick waits for its picture to be painted.
    double Load() {
        const double ms = TimeOnce([&] { windows.Load(*form); });
        windows.Show(*form);
        return ms;
    }
    // Handles the window's messages until its picture is on the screen (at most 3 s).
    void UntilPainted() {
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (form->Image1.PictureOnItsWay() && Clock::now() < until) PumpMessages(10);
    }
    HWND Window() const { return reinterpret_cast<HWND>(form->Handle()); }
};

}  // namespace bench
