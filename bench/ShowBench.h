// What the benchmarks of the display window share: a show host for a window in run mode whose program directory (the settings file's) and start
// directory are both programDir. Saver mode is left alone: a benchmark neither hides the
// pointer nor takes the screen.
#pragma once

#include <string>

#include "bench/Timing.h"
#include "display/ShowHost.h"
#include "settings/Settings.h"
#include "toolkit/FileSystem.h"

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

}  // namespace bench
