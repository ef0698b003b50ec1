// A recording host for the native tests: every intent is logged with its arguments, and
// the answers (platform, password setting, password prompt, windows) are set by the test.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "startup/Host.h"

struct FakeHost : startup::Host {
    std::vector<std::string> calls;
    std::vector<std::string>* shared = nullptr;  // a log shared with other fakes

    std::string arguments;
    startup::Platform platform = startup::Platform::NT;
    bool anotherCopy = false;
    bool displayProperties = false;        // a "Display Properties" window exists
    bool passwordOn = false;               // the screen-saver password setting
    std::optional<bool> verifyAnswer = true;  // nullopt: the prompt cannot be shown
    bool canChangePassword = true;
    std::set<std::intptr_t> windows;  // handles that name windows
    std::string programDir = "C:\\Saver";
    std::string currentDir = "C:\\Work";
    int cursorCount = 0;  // the display counter ShowPointer moves

    template <typename... A>
    void Log(const std::string& name, const A&... args) {
        std::ostringstream s;
        s << name << "(";
        [[maybe_unused]] const char* sep = "";  // unused when there are no arguments
        ((s << sep << args, sep = ","), ...);
        s << ")";
        calls.push_back(s.str());
        if (shared) shared->push_back(s.str());
    }

    startup::Platform SystemPlatform() override {
        Log("SystemPlatform");
        return platform;
    }
    bool DisplayPropertiesOpen() override {
        Log("DisplayPropertiesOpen");
        return displayProperties;
    }
    bool PasswordSettingOn() override {
        Log("PasswordSettingOn");
        return passwordOn;
    }
    void SetSaverRunning(bool running) override { Log("SetSaverRunning", running ? 1 : 0); }
    void SetTopmost(std::intptr_t window, bool topmost) override { Log("SetTopmost", window, topmost ? 1 : 0); }
    void ShowPointer(bool show) override {
        Log("ShowPointer", show ? 1 : 0);
        cursorCount += show ? 1 : -1;
    }
    std::optional<bool> VerifyPassword(std::intptr_t window) override {
        Log("VerifyPassword", window);
        return verifyAnswer;
    }
    bool ChangePassword(std::intptr_t parent) override {
        Log("ChangePassword", parent);
        return canChangePassword;
    }
    void EmbedInPane(std::intptr_t window, std::intptr_t pane) override { Log("EmbedInPane", window, pane); }
    bool WindowExists(std::intptr_t window) override { return windows.count(window) != 0; }

    std::string ArgumentText() override { return arguments; }
    bool AnotherCopyRunning() override {
        Log("AnotherCopyRunning");
        return anotherCopy;
    }
    std::string ProgramDirectory() override { return programDir; }
    std::string CurrentDirectory() override { return currentDir; }
};
