// An in-memory file system for the native tests: directories map to their file names.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "toolkit/FileSystem.h"

struct FakeFileSystem : toolkit::FileSystem {
    std::map<std::string, std::vector<std::string>> files;  // dir -> file names
    std::map<std::string, std::vector<std::string>> dirs;   // dir -> subdirectory names
    std::vector<std::string> drives{"C:\\"};
    std::map<std::string, std::string> labels;      // root -> volume label
    std::map<std::string, std::string> unreadable;  // dir -> the reason it cannot be read
    std::map<std::string, std::string> driveDirs;   // root -> that drive's current directory
    int listings = 0;

    std::vector<std::string> ListFiles(const std::string& dir) override {
        ++listings;
        auto it = files.find(dir);
        return it == files.end() ? std::vector<std::string>{} : it->second;
    }
    std::vector<std::string> ListDirectories(const std::string& dir) override {
        auto it = dirs.find(dir);
        return it == dirs.end() ? std::vector<std::string>{} : it->second;
    }
    bool DirectoryExists(const std::string& dir) override {
        return files.count(dir) != 0 || dirs.count(dir) != 0;
    }
    std::string Unreadable(const std::string& dir) override {
        auto it = unreadable.find(dir);
        if (it != unreadable.end()) return it->second;
        return DirectoryExists(dir) ? std::string() : "The system cannot find the path specified.";
    }
    std::vector<std::string> Drives() override { return drives; }
    std::string VolumeLabel(const std::string& root) override {
        auto it = labels.find(root);
        return it == labels.end() ? std::string() : it->second;
    }
    std::string DriveDirectory(const std::string& root) override {
        auto it = driveDirs.find(root);
        return it == driveDirs.end() ? root : it->second;
    }
};
