// The machine services the windows are built on, owned by the program's entry point (the
// Windows main, or a test's fakes) and shared by every window of a run.
#pragma once

#include "toolkit/Dialogs.h"
#include "toolkit/FileSystem.h"
#include "toolkit/Image.h"
#include "toolkit/Player.h"
#include "toolkit/WindowSystem.h"

namespace toolkit {

struct Machine {
    WindowSystem& Windows;
    Dialogs& Dialog;
    FileSystem& Files;
    PictureSource& Pictures;
    PlayerFactory& Players;
};

}  // namespace toolkit
