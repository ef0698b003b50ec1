// Where a show with choices takes its pictures from, and how it goes through them.
#pragma once

#include <string>
#include <vector>

#include "settings/Settings.h"

namespace display {

struct ShowSource {
    settings::PictureMode Mode = settings::PictureMode::SingleDirectory;
    std::string Directory;             // single directory
    std::vector<std::string> Entries;  // the directories (multi-directory) or pictures (custom list)
    std::string Patterns;              // the file names a folder's pictures match
    bool Subfolders = false;           // the directory modes walk every folder below theirs
    bool Shuffle = false;
    bool Resume = false;               // going on after the last picture a show showed
    bool ByDate = false;               // in the order the pictures were taken (Shuffle wins)
    bool ThisDay = false;              // the pictures taken on this day in earlier years first
};

}  // namespace display
