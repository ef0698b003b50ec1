// An in-memory settings storage for the native tests: paths map to the file's text.
// A missing path reads as a file that cannot be opened; writes can be made to fail.
#pragma once

#include <map>
#include <string>

#include "settings/Settings.h"

struct FakeSettingsStorage : settings::SettingsStorage {
    std::map<std::string, std::string> files;  // path -> text
    bool failWrites = false;                   // WriteText fails and changes nothing
    std::string failReason = "Access is denied.";
    int reads = 0;
    int writes = 0;

    bool ReadText(const std::string& path, std::string& text) override {
        ++reads;
        auto it = files.find(path);
        if (it == files.end()) return false;
        text = it->second;
        return true;
    }
    settings::WriteResult WriteText(const std::string& path, const std::string& text) override {
        ++writes;
        if (failWrites) return settings::WriteResult::Failed(failReason);
        files[path] = text;
        return {};
    }
};
