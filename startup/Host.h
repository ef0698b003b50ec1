// The platform functions the start-up module calls, as one small interface without
// Windows types. The Windows side (win32/platform/WinHost.cpp) looks each function up by library and
// name at its first call; the native tests use a recording fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace startup {

// The operating-system version record (OSVERSIONINFOA); only PlatformId is used.
struct VersionInfo {
    std::uint32_t Size = 0;  // set to 148 before the call
    std::uint32_t MajorVersion = 0;
    std::uint32_t MinorVersion = 0;
    std::uint32_t BuildNumber = 0;
    std::uint32_t PlatformId = 0;  // 1 Windows 9x family, 2 NT family
    std::string ServicePack;       // at most 128 characters
};

// A window rectangle in pixels (RECT).
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

// The Windows constants the start-up module passes, under names of their own so that
// this header and <windows.h> can meet in one file.
namespace win {
// HKEY_CURRENT_USER as the sign-extended handle value Windows uses.
constexpr std::intptr_t HkeyCurrentUser = static_cast<std::int32_t>(0x80000001u);
constexpr std::uint32_t KeyQueryValue = 0x0001;
constexpr long ErrorSuccess = 0;
constexpr std::uint32_t SpiSetScreenSaverRunning = 97;
constexpr std::intptr_t HwndTopmost = -1;
constexpr std::intptr_t HwndNoTopmost = -2;
constexpr std::uint32_t SwpNoSize = 0x0001;
constexpr std::uint32_t SwpNoMove = 0x0002;
constexpr std::uint32_t SwpNoZOrder = 0x0004;
constexpr std::uint32_t SwpNoActivate = 0x0010;
constexpr std::uint32_t SwpShowWindow = 0x0040;
constexpr int GwlStyle = -16;
constexpr int GwlHwndParent = -8;
constexpr std::uint32_t WsChild = 0x40000000u;
constexpr std::uint32_t WsPopup = 0x80000000u;
constexpr std::uint32_t VerPlatformWin32Windows = 1;
constexpr std::uint32_t VerPlatformWin32Nt = 2;
}  // namespace win

// Every looked-up function returns std::nullopt when it cannot be called at all (its
// library or entry point is missing), and otherwise the function's own result. Window
// handles are numbers (std::intptr_t); 32-bit values (HostWnd, styles) are sign-extended.
class Host {
public:
    virtual ~Host() = default;

    // kernel32 GetVersionExA(&info): info.Size is 148 on entry; the result is the BOOL.
    virtual std::optional<int> GetVersionExA(VersionInfo& info) = 0;
    // user32 FindWindowA(no class name, title): the window found, 0 when none.
    virtual std::optional<std::intptr_t> FindWindowA(const std::string& title) = 0;

    // advapi32 RegOpenKeyExA(root, subKey, options, access, &key): the status code
    // (0 = ERROR_SUCCESS); key receives the opened key.
    virtual std::optional<long> RegOpenKeyExA(std::intptr_t root, const std::string& subKey,
                                              std::uint32_t options, std::uint32_t access,
                                              std::intptr_t& key) = 0;
    // advapi32 RegQueryValueExA(key, name, reserved 0, type ignored, data, &size): data is
    // the buffer of size bytes on entry (4: a little-endian 32-bit number); the status code.
    virtual std::optional<long> RegQueryValueExA(std::intptr_t key, const std::string& valueName,
                                                 std::uint32_t& data, std::uint32_t& size) = 0;
    // advapi32 RegCloseKey(key): the status code.
    virtual std::optional<long> RegCloseKey(std::intptr_t key) = 0;

    // user32 SystemParametersInfoA(action, param, &value, winIni): the BOOL.
    virtual std::optional<int> SystemParametersInfoA(std::uint32_t action, std::uint32_t param,
                                                     std::uint32_t& value,
                                                     std::uint32_t winIni) = 0;
    // user32 SetWindowPos(window, insertAfter, x, y, cx, cy, flags): the BOOL.
    virtual std::optional<int> SetWindowPos(std::intptr_t window, std::intptr_t insertAfter,
                                            int x, int y, int cx, int cy,
                                            std::uint32_t flags) = 0;
    // user32 ShowCursor(show): the new display counter.
    virtual std::optional<int> ShowCursor(bool show) = 0;

    // password.cpl VerifyScreenSavePwd(window): non-zero when the right password was typed.
    virtual std::optional<int> VerifyScreenSavePwd(std::intptr_t window) = 0;
    // mpr PwdChangePasswordA(provider, parent, reserved1, reserved2): the DWORD result.
    virtual std::optional<std::uint32_t> PwdChangePasswordA(const std::string& provider,
                                                            std::intptr_t parent,
                                                            std::uint32_t reserved1,
                                                            std::uint32_t reserved2) = 0;

    // user32 GetClientRect(window, &rect): the BOOL.
    virtual std::optional<int> GetClientRect(std::intptr_t window, Rect& rect) = 0;
    // user32 GetWindowLongA(window, index): the value.
    virtual std::optional<std::int32_t> GetWindowLongA(std::intptr_t window, int index) = 0;
    // user32 SetWindowLongA(window, index, value): the previous value. For GwlHwndParent
    // the value is a window handle (the 64-bit build stores it with SetWindowLongPtrA).
    virtual std::optional<std::int32_t> SetWindowLongA(std::intptr_t window, int index,
                                                       std::int32_t value) = 0;
    // user32 SetParent(child, parent): the previous parent.
    virtual std::optional<std::intptr_t> SetParent(std::intptr_t child, std::intptr_t parent) = 0;

    // What Main needs besides the looked-up functions.

    // The command line's argument text: what follows the program's path, as given.
    virtual std::string ArgumentText() = 0;
    // Run mode only: claims this program's run-mode mark (a named mutex) and reports
    // whether another copy already held it.
    virtual bool AnotherCopyRunning() = 0;
    // A message box with the given text and an OK button only; returns when dismissed.
    virtual void ShowMessage(const std::string& text) = 0;
    // The directory holding the program, without a trailing "\" unless it is a root;
    // empty when it cannot be told.
    virtual std::string ProgramDirectory() = 0;
    // The process's current directory, in the same form.
    virtual std::string CurrentDirectory() = 0;
    // user32 IsWindow(window): whether the handle names an existing window.
    virtual bool IsWindow(std::intptr_t window) = 0;
};

}  // namespace startup
