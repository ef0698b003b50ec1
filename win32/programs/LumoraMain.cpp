// Entry point of Lumora.scr: builds the real machine services, hands the start to the
// start-up module (which reads the command line through the host) and runs the message
// loop while a window is shown.
#include <windows.h>

#include <memory>
#include <string>

#include "startup/Saver.h"
#include "win32/platform/WinDates.h"
#include "win32/platform/WinDialogs.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/WinFolderLister.h"
#include "win32/platform/WinHost.h"
#include "win32/platform/AppendLog.h"
#include "win32/platform/LoggingPlayer.h"
#include "win32/platform/WinPictureSource.h"
#include "win32/platform/WinPlayerFactory.h"
#include "win32/platform/WinSettingsStorage.h"
#include "win32/platform/WinWindowSystem.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Declared first, so destroyed last: the forms (owned by the start-up module) are
    // gone by then, and any window still open is destroyed without raising events.
    win32::WinWindowSystem windows;
    win32::WinDialogs dialogs;
    win32::WinFileSystem files;
    win32::WinPictureSource pictures;
    // LUMORA_LOG=<file> logs what the windows ask of their players, and the folders a walk
    // leaves out; nothing is logged otherwise.
    win32::WinPlayerFactory players(win32::AppendLog::FromEnvironment(win32::DiagnosticLogVariable));
    const std::unique_ptr<win32::AppendLog> diagnostics =
        win32::AppendLog::FromEnvironment(win32::DiagnosticLogVariable);
    win32::WinSettingsStorage storage;
    win32::WinHost host;
    // LUMORA_LISTING_GATE=<event name> holds every folder listing until that event is set
    // (for the tests); without it folders are listed at once.
    win32::WinFolderLister lister(win32::WinFolderLister::GateFromEnvironment());
    win32::WinDates dates;
    toolkit::Machine machine{windows, dialogs, files, pictures, players, lister, diagnostics.get()};

    int code = 0;
    startup::RunLumora(machine, storage, host, [&code] { code = win32::RunMessageLoop(); }, &dates);
    return code;
}
