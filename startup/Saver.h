// The start-up module of Lumora: Main with its three module values (WinPlatform, CmdSwitch,
// HostWnd), the run modes, preview embedding, saver mode and the password procedures.
// One Saver object per run holds them; nothing here is a C++ global.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/ShowHost.h"
#include "options/OptionsHost.h"
#include "settings/Settings.h"
#include "startup/Host.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Form.h"
#include "toolkit/Machine.h"

namespace display {
class CoverForm;
class MainForm;
}
namespace options {
class Options;
}

namespace startup {

// The run mode CmdSwitch names, decided once by Main.
enum class RunSwitch { Configure, Preview, ChangePassword, Run, Other };

class Saver : public display::ShowHost, public options::OptionsHost {
public:
    // The windows it loads read and save the settings in storage; the show reads its
    // pictures' dates through dates (none without).
    Saver(Host& host, toolkit::Machine& machine, settings::SettingsStorage& storage,
          display::DateServices* dates = nullptr);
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
    // The run mode CmdSwitch names, as the program decides by it.
    RunSwitch Switch() const { return switch_; }

    // Password and saver-running state.
    bool PasswordEnabled();
    void EnterSaverMode(toolkit::Form& window) override;
    void LeaveSaverMode(toolkit::Form& window) override;
    // The close-request decision of the display window: true refuses the close.
    bool RefuseClose(toolkit::Form& window, toolkit::CloseReason reason) override;
    // "/A": the host's password-change dialog for HostWnd.
    void ChangePassword();
    // "/P": loads the display window and embeds it in the pane HostWnd.
    void EmbedPreview();

    // What the windows ask of the start-up module.
    Mode RunMode() const override;
    bool HostPaneAlive() override;
    // The settings file in the program's own directory; empty when that is unknown.
    std::string SettingsPath() override;
    std::string StartDirectory() override;
    display::DateServices* Dates() override { return dates_; }

    // The windows once a run mode has loaded them, else null (no covers: one monitor).
    display::MainForm* Display() { return display_.get(); }
    const std::vector<std::unique_ptr<display::CoverForm>>& Covers() const { return covers_; }
    options::Options* OptionsWindow() { return options_.get(); }

private:
    void SetCmdSwitch(const std::string& text);
    // A message box of the start-up module, with OK only.
    void ShowMessage(const std::string& text, toolkit::MessageIcon icon);
    display::MainForm& LoadDisplay();
    void CoverOtherMonitors(display::MainForm& show);
    bool ShowOptions();

    Host& host_;
    toolkit::Machine& machine_;
    settings::SettingsStorage& storage_;
    display::DateServices* dates_;
    std::string winPlatform_ = "Unknown";
    std::string cmdSwitch_ = "  ";
    std::int32_t hostWnd_ = 0;
    Platform platform_ = Platform::Unknown;
    RunSwitch switch_ = RunSwitch::Other;
    // The windows are destroyed before the module values they read.
    std::unique_ptr<display::MainForm> display_;
    std::vector<std::unique_ptr<display::CoverForm>> covers_;  // go before the show they cover
    std::unique_ptr<options::Options> options_;
};

// The entry point the Windows main calls: runs Main and, when it showed a window, calls
// runMessageLoop, which must return when the program ends (the windows live until then).
// Returns whether a window was shown.
bool RunLumora(toolkit::Machine& machine, settings::SettingsStorage& storage, Host& host,
               const std::function<void()>& runMessageLoop, display::DateServices* dates = nullptr);

}  // namespace startup
