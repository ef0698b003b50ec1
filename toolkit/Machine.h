// The machine services the windows are built on, owned by the program's entry point (the
// Windows main, or a test's fakes) and shared by every window of a run.
#pragma once

#include <string>

#include "toolkit/Dialogs.h"
#include "toolkit/FileSystem.h"
#include "toolkit/FolderLister.h"
#include "toolkit/Image.h"
#include "toolkit/Player.h"
#include "toolkit/WindowSystem.h"

namespace toolkit {

// Where the windows note what a user diagnosing the show may want to know (a folder a walk
// left out): an opt-in log file.
class DiagnosticLog {
public:
    virtual ~DiagnosticLog() = default;
    virtual void WriteLine(const std::string& text) = 0;
};

struct Machine {
    WindowSystem& Windows;
    Dialogs& Dialog;
    FileSystem& Files;
    PictureSource& Pictures;
    PlayerFactory& Players;
    FolderLister& Lister;  // folders listed in the background, for the lists of a window
    DiagnosticLog* Diagnostics = nullptr;  // none: nothing is noted
};

}  // namespace toolkit
