// The start-up module's intents on Windows: each is made of the platform calls it stands
// for, with the arguments those take. Every function is looked up by library and function
// name at its first call, and only from the system directory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "startup/Host.h"

namespace win32 {

class WinHost : public startup::Host {
public:
    // Finds a function by its library's name and its own; null when it cannot be had.
    using Resolver = std::function<void*(const std::wstring& library, const char* function)>;

    WinHost();
    // With the functions resolve finds instead of the system's (for the tests).
    explicit WinHost(Resolver resolve);
    ~WinHost() override;
    WinHost(const WinHost&) = delete;
    WinHost& operator=(const WinHost&) = delete;

    startup::Platform SystemPlatform() override;
    bool DisplayPropertiesOpen() override;
    bool PasswordSettingOn() override;
    void SetSaverRunning(bool running) override;
    void SetTopmost(std::intptr_t window, bool topmost) override;
    void ShowPointer(bool show) override;
    std::optional<bool> VerifyPassword(std::intptr_t window) override;
    bool ChangePassword(std::intptr_t parent) override;
    void EmbedInPane(std::intptr_t window, std::intptr_t pane) override;
    bool WindowExists(std::intptr_t window) override;

    std::string ArgumentText() override;
    bool AnotherCopyRunning() override;
    std::string ProgramDirectory() override;
    std::string CurrentDirectory() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The argument text of a command line: what follows the program's path (quoted or not)
// and the one blank that separates them. Further blanks are part of the text.
std::wstring ArgumentTextOf(const std::wstring& commandLine);

}  // namespace win32
