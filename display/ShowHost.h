// What the display window asks of the start-up code that owns it: the run mode, saver
// mode, the close decision, whether the preview's host pane is still there, where the
// settings file is and the directory the process was started in. The start-up module
// implements it; the window never sees it.
#pragma once

#include <string>

#include "toolkit/Form.h"

namespace display {

class DateServices;

class ShowHost {
public:
    // The display is loaded for the run switch (the full-screen show) or for the preview.
    enum class Mode { Run, Preview };

    virtual Mode RunMode() const = 0;
    virtual void EnterSaverMode(toolkit::Form& window) = 0;
    virtual void LeaveSaverMode(toolkit::Form& window) = 0;
    // The close-request decision: true refuses the close.
    virtual bool RefuseClose(toolkit::Form& window, toolkit::CloseReason reason) = 0;
    // Preview: whether the host's pane still exists.
    virtual bool HostPaneAlive() = 0;
    // The settings file's path (empty: there is none to read), and the directory the
    // process was started in.
    virtual std::string SettingsPath() = 0;
    virtual std::string StartDirectory() = 0;
    // What tells the show when its pictures were taken; null when the machine gives none.
    virtual DateServices* Dates() { return nullptr; }

protected:
    ~ShowHost() = default;
};

}  // namespace display
