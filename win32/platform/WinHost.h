// The start-up module's platform functions on Windows. Each function is looked up by
// library and function name at its first call, and only from the system directory.
#pragma once

#include <memory>
#include <string>

#include "startup/Host.h"

namespace win32 {

class WinHost : public startup::Host {
public:
    WinHost();
    ~WinHost() override;
    WinHost(const WinHost&) = delete;
    WinHost& operator=(const WinHost&) = delete;

    std::optional<int> GetVersionExA(startup::VersionInfo& info) override;
    std::optional<std::intptr_t> FindWindowA(const std::string& title) override;
    std::optional<long> RegOpenKeyExA(std::intptr_t root, const std::string& subKey,
                                      std::uint32_t options, std::uint32_t access,
                                      std::intptr_t& key) override;
    std::optional<long> RegQueryValueExA(std::intptr_t key, const std::string& valueName,
                                         std::uint32_t& data, std::uint32_t& size) override;
    std::optional<long> RegCloseKey(std::intptr_t key) override;
    std::optional<int> SystemParametersInfoA(std::uint32_t action, std::uint32_t param,
                                             std::uint32_t& value, std::uint32_t winIni) override;
    std::optional<int> SetWindowPos(std::intptr_t window, std::intptr_t insertAfter, int x, int y,
                                    int cx, int cy, std::uint32_t flags) override;
    std::optional<int> ShowCursor(bool show) override;
    std::optional<int> VerifyScreenSavePwd(std::intptr_t window) override;
    std::optional<std::uint32_t> PwdChangePasswordA(const std::string& provider,
                                                    std::intptr_t parent, std::uint32_t reserved1,
                                                    std::uint32_t reserved2) override;
    std::optional<int> GetClientRect(std::intptr_t window, startup::Rect& rect) override;
    std::optional<std::int32_t> GetWindowLongA(std::intptr_t window, int index) override;
    std::optional<std::int32_t> SetWindowLongA(std::intptr_t window, int index,
                                               std::int32_t value) override;
    std::optional<std::intptr_t> SetParent(std::intptr_t child, std::intptr_t parent) override;

    std::string ArgumentText() override;
    bool AnotherCopyRunning() override;
    void ShowMessage(const std::string& text) override;
    std::string ProgramDirectory() override;
    std::string CurrentDirectory() override;
    bool IsWindow(std::intptr_t window) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The argument text of a command line: what follows the program's path (quoted or not)
// and the one blank that separates them. Further blanks are part of the text.
std::wstring ArgumentTextOf(const std::wstring& commandLine);

}  // namespace win32
