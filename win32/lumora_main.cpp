// Entry point of Lumora.scr: builds the real machine services, hands the start to the
// start-up module (which reads the command line through the host) and runs the message
// loop while a window is shown.
#include <windows.h>

#include <memory>
#include <string>

#include "startup/Saver.h"
#include "win32/filesystem.h"
#include "win32/host.h"
#include "win32/logging_player.h"
#include "win32/pictures.h"
#include "win32/player.h"
#include "win32/scoped.h"
#include "win32/settings_storage.h"
#include "win32/window_system.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // WIC (GIF, BMP, PNG) and MCI's mpegvideo device need COM on the window thread.
    win32::ComApartment com;

    // Declared first, so destroyed last: the forms (owned by the start-up module) are
    // gone by then, and any window still open is destroyed without raising events.
    win32::WinWindowSystem windows;
    win32::WinFileSystem files;
    win32::WinPictureSource pictures;
    win32::MciPlayer player;
    // LUMORA_LOG=<file> logs what the show asks of the player; nothing is logged otherwise.
    std::unique_ptr<win32::LoggingPlayer> logged;
    if (const std::string log = win32::DiagnosticLogPath(); !log.empty())
        logged = std::make_unique<win32::LoggingPlayer>(player, log);
    toolkit::Player& music = logged ? static_cast<toolkit::Player&>(*logged) : player;
    win32::WinSettingsStorage storage;
    win32::WinHost host;

    // TODO(options): "/C" ends quietly until the options window exists; then ShowOptions
    // shows it and returns true.
    startup::Services services{windows, files, pictures, music, storage, {}};

    int code = 0;
    startup::RunLumora(services, host, [&code] { code = win32::RunMessageLoop(); });
    return code;
}
