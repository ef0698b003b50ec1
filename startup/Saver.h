// The start-up module of Lumora: Main with its three module values (WinPlatform, CmdSwitch,
// HostWnd), the run modes, preview embedding, saver mode and the password procedures.
// One Saver object per run holds them; nothing here is a C++ global.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "settings/Settings.h"
#include "startup/Host.h"
#include "toolkit/FileSystem.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Player.h"
#include "toolkit/WindowSystem.h"

namespace display {
class MainForm;
}

namespace startup {

// The machine services the windows are built on, owned by the caller.
struct Services {
    toolkit::WindowSystem& Windows;
    toolkit::FileSystem& Files;
    toolkit::PictureSource& Pictures;
    toolkit::Player& Music;  // the display window's song player
    settings::SettingsStorage& Storage;
    // "/C": shows the options window, not modal; true when a window was shown. While it
    // is empty, "/C" ends quietly.
    std::function<bool()> ShowOptions;
};

class Saver {
public:
    Saver(Host& host, Services& services);
    ~Saver();
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // The program's start: ReadCommandLine, then Dispatch. True when a window was shown,
    // so the program lives on window events; false when it ends now.
    bool Main();
    // Steps 1 to 3 of Main: classify the system, form CmdSwitch, take HostWnd. False when
    // the handle cannot be converted (the message box has then been shown).
    bool ReadCommandLine();
    // Step 4 of Main: runs the mode CmdSwitch names. True when a window was shown.
    bool Dispatch();

    // The module values, set once by Main.
    const std::string& WinPlatform() const { return winPlatform_; }  // "9x", "NT", "Unknown"
    const std::string& CmdSwitch() const { return cmdSwitch_; }      // always two characters
    std::int32_t HostWnd() const { return hostWnd_; }

    // Password and saver-running state.
    bool PasswordEnabled();
    void EnterSaverMode(toolkit::Form& window);
    void LeaveSaverMode(toolkit::Form& window);
    // The close-request decision of the display window: true refuses the close.
    bool RefuseClose(toolkit::Form& window, toolkit::CloseReason reason);
    // "/A": the host's password-change dialog for HostWnd.
    void ChangePassword();
    // "/P": loads the display window and embeds it in the pane HostWnd.
    void EmbedPreview();

    Host& Platform() { return host_; }
    Services& Machine() { return services_; }
    // The display window once the run or preview mode has loaded it, else null.
    display::MainForm* Display() { return display_.get(); }

private:
    void SetCmdSwitch(const std::string& text);
    display::MainForm& LoadDisplay();

    Host& host_;
    Services& services_;
    std::string winPlatform_ = "Unknown";
    std::string cmdSwitch_ = "  ";
    std::int32_t hostWnd_ = 0;
    VersionInfo version_;
    std::unique_ptr<display::MainForm> display_;
};

// The entry point the Windows main calls: runs Main and, when it showed a window, calls
// runMessageLoop, which must return when the program ends (the windows live until then).
// Returns whether a window was shown.
bool RunLumora(Services& services, Host& host, const std::function<void()>& runMessageLoop);

}  // namespace startup
