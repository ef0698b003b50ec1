// One directory's file names from memory, for timing the file lists without the disk.
#pragma once

#include <string>
#include <vector>

#include "toolkit/FileSystem.h"

namespace bench {

// Fill dir and names before pointing a list here: until dir equals the path asked for, that
// directory counts as missing and lists no files.
struct NamesInMemory : toolkit::FileSystem {
    std::string dir;
    std::vector<std::string> names;
    std::vector<std::string> ListFiles(const std::string& d) override {
        // The match is exact text: with dir C:\P, asking for c:\p gives an empty list. Each call
        // copies names, in their stored order.
        return d == dir ? names : std::vector<std::string>{};
    }
    std::vector<std::string> ListDirectories(const std::string&) override { return {}; }
    bool DirectoryExists(const std::string& d) override { return d == dir; }
    std::string Unreadable(const std::string& d) override { return d == dir ? "" : "no such directory"; }
    std::vector<std::string> Drives() override { return {}; }
    std::string VolumeLabel(const std::string&) override { return {}; }
    std::string DriveDirectory(const std::string& root) override { return root; }
};

}  // namespace bench
