// A recording host for the native tests: every platform call is logged with its arguments,
// and the answers (platform, registry value, password prompt, pane) are set by the test.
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
    std::optional<std::uint32_t> platformId = 2;  // nullopt: GetVersionExA cannot be called
    bool anotherCopy = false;
    std::intptr_t displayProperties = 0;  // what FindWindowA finds
    bool advapi = true;                   // registry functions can be called
    long openStatus = 0;
    // The ScreenSaveUsePassword value's bytes; nullopt: no such value.
    std::optional<std::vector<unsigned char>> password;
    std::optional<int> verifyAnswer = 1;  // nullopt: password.cpl missing
    bool mpr = true;
    startup::Rect pane{0, 0, 152, 112};
    std::int32_t style = static_cast<std::int32_t>(0x80000000u | 0x10000000u);  // popup, visible
    std::set<std::intptr_t> windows;  // handles IsWindow knows
    std::vector<std::string> messages;
    std::string programDir = "C:\\Saver";
    std::string currentDir = "C:\\Work";
    int cursorCount = 0;  // the display counter ShowCursor moves

    static constexpr std::intptr_t Key = 42;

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

    std::optional<int> GetVersionExA(startup::VersionInfo& info) override {
        Log("GetVersionExA", info.Size);
        if (!platformId) return std::nullopt;
        info.PlatformId = *platformId;
        return 1;
    }
    std::optional<std::intptr_t> FindWindowA(const std::string& title) override {
        Log("FindWindowA", title);
        return displayProperties;
    }
    std::optional<long> RegOpenKeyExA(std::intptr_t root, const std::string& subKey, std::uint32_t options,
                                      std::uint32_t access, std::intptr_t& key) override {
        Log("RegOpenKeyExA", root, subKey, options, access);
        if (!advapi) return std::nullopt;
        if (openStatus == 0) key = Key;
        return openStatus;
    }
    std::optional<long> RegQueryValueExA(std::intptr_t key, const std::string& name, std::uint32_t& data,
                                         std::uint32_t& size) override {
        Log("RegQueryValueExA", key, name, data, size);
        if (!password) return 2;                 // ERROR_FILE_NOT_FOUND
        if (password->size() > size) return 234;  // ERROR_MORE_DATA
        data = 0;
        for (size_t i = 0; i < password->size(); ++i) data |= std::uint32_t((*password)[i]) << (8 * i);
        size = static_cast<std::uint32_t>(password->size());
        return 0;
    }
    std::optional<long> RegCloseKey(std::intptr_t key) override {
        Log("RegCloseKey", key);
        return 0;
    }
    std::optional<int> SystemParametersInfoA(std::uint32_t action, std::uint32_t param, std::uint32_t& value,
                                             std::uint32_t winIni) override {
        Log("SystemParametersInfoA", action, param, value, winIni);
        return 1;
    }
    std::optional<int> SetWindowPos(std::intptr_t window, std::intptr_t after, int x, int y, int cx, int cy,
                                    std::uint32_t flags) override {
        Log("SetWindowPos", window, after, x, y, cx, cy, flags);
        return 1;
    }
    std::optional<int> ShowCursor(bool show) override {
        Log("ShowCursor", show ? 1 : 0);
        cursorCount += show ? 1 : -1;
        return cursorCount;
    }
    std::optional<int> VerifyScreenSavePwd(std::intptr_t window) override {
        Log("VerifyScreenSavePwd", window);
        return verifyAnswer;
    }
    std::optional<std::uint32_t> PwdChangePasswordA(const std::string& provider, std::intptr_t parent,
                                                    std::uint32_t r1, std::uint32_t r2) override {
        Log("PwdChangePasswordA", provider, parent, r1, r2);
        if (!mpr) return std::nullopt;
        return 0;
    }
    std::optional<int> GetClientRect(std::intptr_t window, startup::Rect& rect) override {
        Log("GetClientRect", window);
        rect = pane;
        return 1;
    }
    std::optional<std::int32_t> GetWindowLongA(std::intptr_t window, int index) override {
        Log("GetWindowLongA", window, index);
        return style;
    }
    std::optional<std::int32_t> SetWindowLongA(std::intptr_t window, int index, std::int32_t value) override {
        Log("SetWindowLongA", window, index, value);
        return 0;
    }
    std::optional<std::intptr_t> SetParent(std::intptr_t child, std::intptr_t parent) override {
        Log("SetParent", child, parent);
        return 0;
    }
    std::string ArgumentText() override { return arguments; }
    bool AnotherCopyRunning() override {
        Log("AnotherCopyRunning");
        return anotherCopy;
    }
    void ShowMessage(const std::string& text) override {
        Log("ShowMessage", text);
        messages.push_back(text);
    }
    std::string ProgramDirectory() override { return programDir; }
    std::string CurrentDirectory() override { return currentDir; }
    bool IsWindow(std::intptr_t window) override { return windows.count(window) != 0; }
};
