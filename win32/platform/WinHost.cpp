// WinHost: the start-up module's intents as platform calls. Every function is resolved at
// its first call with LoadLibraryExW(LOAD_LIBRARY_SEARCH_SYSTEM32) and GetProcAddress, so
// a library planted beside the program or in the current directory is never loaded, and a
// missing library or entry point only fails the one intent that needs it, which then does
// what the system would do without it. Results of window-management calls are ignored.
#include "win32/platform/WinHost.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "win32/platform/Directories.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace win32 {

namespace {

// Null is what LoadLibraryExW returns on failure, so it stands for "no module"; releasing a module
// gives back the one reference that its load took.
struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Release(HMODULE h) { FreeLibrary(h); }
};
using ScopedModule = Scoped<HMODULE, ModuleTraits>;

// Each value is the row of its function in kEntries and its slot in Impl::functions, so both lists
// must keep the same order: kRegCloseKey is 4 and picks the fifth row. A new function goes before
// kEntryCount, with its row at the same position.
enum Entry {
    kGetVersionExA,
    kFindWindowA,
    kRegOpenKeyExA,
    kRegQueryValueExA,
    kRegCloseKey,
    kSystemParametersInfoA,
    kSetWindowPos,
    kShowCursor,
    kVerifyScreenSavePwd,
    kPwdChangePasswordA,
    kGetClientRect,
    kGetWindowLongA,
    kSetWindowLongA,
    kSetWindowLongPtrA,
    kSetParent,
    kEntryCount
};

struct EntryName {
    const wchar_t* library;
    const char* function;
};

// Library names as the start-up module gives them; LoadLibraryExW adds ".dll" to a name
// without an extension.
constexpr EntryName kEntries[kEntryCount] = {
    {L"kernel32", "GetVersionExA"},
    {L"user32", "FindWindowA"},
    {L"advapi32.dll", "RegOpenKeyExA"},
    {L"advapi32.dll", "RegQueryValueExA"},
    {L"advapi32.dll", "RegCloseKey"},
    {L"user32", "SystemParametersInfoA"},
    {L"user32", "SetWindowPos"},
    {L"user32", "ShowCursor"},
    {L"password.cpl", "VerifyScreenSavePwd"},
    {L"mpr", "PwdChangePasswordA"},
    {L"user32", "GetClientRect"},
    {L"user32", "GetWindowLongA"},
    {L"user32", "SetWindowLongA"},
    // A window handle stored in a window (GWL_HWNDPARENT) needs the pointer-sized
    // variant in a 64-bit program; 32-bit user32 has no such export.
#ifdef _WIN64
    {L"user32", "SetWindowLongPtrA"},
#else
    {L"user32", "SetWindowLongA"},
#endif
    {L"user32", "SetParent"},
};

using GetVersionExAFn = BOOL(WINAPI*)(OSVERSIONINFOA*);
using FindWindowAFn = HWND(WINAPI*)(LPCSTR, LPCSTR);
using RegOpenKeyExAFn = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, REGSAM, HKEY*);
using RegQueryValueExAFn = LONG(WINAPI*)(HKEY, LPCSTR, DWORD*, DWORD*, BYTE*, DWORD*);
using RegCloseKeyFn = LONG(WINAPI*)(HKEY);
using SystemParametersInfoAFn = BOOL(WINAPI*)(UINT, UINT, void*, UINT);
using SetWindowPosFn = BOOL(WINAPI*)(HWND, HWND, int, int, int, int, UINT);
using ShowCursorFn = int(WINAPI*)(BOOL);
using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
using PwdChangePasswordAFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
using GetClientRectFn = BOOL(WINAPI*)(HWND, RECT*);
using GetWindowLongAFn = LONG(WINAPI*)(HWND, int);
using SetWindowLongAFn = LONG(WINAPI*)(HWND, int, LONG);
using SetWindowLongPtrAFn = LONG_PTR(WINAPI*)(HWND, int, LONG_PTR);
using SetParentFn = HWND(WINAPI*)(HWND, HWND);

HWND AsWindow(std::intptr_t h) { return reinterpret_cast<HWND>(h); }

// The Local prefix puts the name in the session's own namespace, so copies run by two logged-on
// users do not see each other.
constexpr wchar_t kRunMutexName[] = L"Local\\Lumora.ScreenSaver.Run";

}  // namespace

struct WinHost::Impl {
    Resolver resolve;
    std::map<std::wstring, ScopedModule> libraries;
    std::array<FARPROC, kEntryCount> functions{};
    ScopedHandle runMutex;
    bool runMutexClaimed = false;
    bool anotherCopy = false;

    // The function's address, or nullptr when its library or entry point is missing.
    // Only a success is kept: a later call looks again.
    template <typename Fn>
    Fn Find(Entry entry) {
        if (!functions[entry]) {
            const EntryName& name = kEntries[entry];
            if (resolve) {
                functions[entry] = reinterpret_cast<FARPROC>(resolve(name.library, name.function));
            } else if (HMODULE module = Library(name.library)) {
                functions[entry] = GetProcAddress(module, name.function);
            }
        }
        // Through the generic function type, which GCC accepts as a cast between types.
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(functions[entry]));
    }

    // Loads are shared by name as spelled in kEntries: the three registry functions all say
    // "advapi32.dll" and so cause one load.
    HMODULE Library(const std::wstring& name) {
        auto found = libraries.find(name);
        if (found != libraries.end()) return found->second.Get();
        // The system directory only; never the program's or the current directory.
        HMODULE module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) return nullptr;
        // The map owns the module from here on; the handle returned is borrowed and stays valid
        // until the host is destroyed.
        libraries.emplace(name, ScopedModule(module));
        return module;
    }
};

WinHost::WinHost() : impl_(std::make_unique<Impl>()) {}
WinHost::WinHost(Resolver resolve) : impl_(std::make_unique<Impl>()) { impl_->resolve = std::move(resolve); }
WinHost::~WinHost() = default;

startup::Platform WinHost::SystemPlatform() {
    // The 148-byte record with its size set; a query that fails or cannot be made leaves
    // the platform identifier 0.
    OSVERSIONINFOA record{};
    static_assert(sizeof record == 148, "OSVERSIONINFOA is 148 bytes");
    record.dwOSVersionInfoSize = 148;
    if (auto fn = impl_->Find<GetVersionExAFn>(kGetVersionExA)) fn(&record);
    switch (record.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS: return startup::Platform::Win9x;
    case VER_PLATFORM_WIN32_NT: return startup::Platform::NT;
    default: return startup::Platform::Unknown;
    }
}

bool WinHost::DisplayPropertiesOpen() {
    auto fn = impl_->Find<FindWindowAFn>(kFindWindowA);
    return fn && fn(nullptr, "Display Properties") != nullptr;
}

bool WinHost::PasswordSettingOn() {
    // ScreenSaveUsePassword's bytes, at most 4, as a little-endian number whatever the
    // value's type; a missing key or value, or a longer one, is no password. The key, once
    // open, is always closed.
    auto open = impl_->Find<RegOpenKeyExAFn>(kRegOpenKeyExA);
    HKEY key = nullptr;
    if (!open || open(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0, size = sizeof value, type = 0;
    auto query = impl_->Find<RegQueryValueExAFn>(kRegQueryValueExA);
    const bool read = query && query(key, "ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                     &size) == ERROR_SUCCESS;
    if (auto close = impl_->Find<RegCloseKeyFn>(kRegCloseKey)) close(key);
    return read && value != 0;
}

void WinHost::SetSaverRunning(bool running) {
    DWORD previous = 0;  // receives the state before, which is not used
    if (auto fn = impl_->Find<SystemParametersInfoAFn>(kSystemParametersInfoA))
        fn(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

void WinHost::SetTopmost(std::intptr_t window, bool topmost) {
    if (auto fn = impl_->Find<SetWindowPosFn>(kSetWindowPos))
        fn(AsWindow(window), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void WinHost::ShowPointer(bool show) {
    if (auto fn = impl_->Find<ShowCursorFn>(kShowCursor)) fn(show ? TRUE : FALSE);
}

std::optional<bool> WinHost::VerifyPassword(std::intptr_t window) {
    auto fn = impl_->Find<VerifyScreenSavePwdFn>(kVerifyScreenSavePwd);
    if (!fn) return std::nullopt;
    return fn(AsWindow(window)) != 0;
}

bool WinHost::ChangePassword(std::intptr_t parent) {
    // The result of the dialog is not used.
    auto fn = impl_->Find<PwdChangePasswordAFn>(kPwdChangePasswordA);
    if (!fn) return false;
    fn("SCRSAVE", AsWindow(parent), 0, 0);
    return true;
}

void WinHost::EmbedInPane(std::intptr_t window, std::intptr_t pane) {
    const HWND w = AsWindow(window), host = AsWindow(pane);
    RECT area{};
    if (auto fn = impl_->Find<GetClientRectFn>(kGetClientRect)) fn(host, &area);
    // A window cannot be popup and child at once: the child style replaces the popup one.
    auto getLong = impl_->Find<GetWindowLongAFn>(kGetWindowLongA);
    const auto style = static_cast<DWORD>(getLong ? getLong(w, GWL_STYLE) : 0);
    if (auto fn = impl_->Find<SetWindowLongAFn>(kSetWindowLongA))
        fn(w, GWL_STYLE, static_cast<LONG>((style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP)));
    if (auto fn = impl_->Find<SetParentFn>(kSetParent)) fn(w, host);
    // The pane's handle stored in the window; handles fit in 32 bits and are sign-extended.
    if (auto fn = impl_->Find<SetWindowLongPtrAFn>(kSetWindowLongPtrA))
        fn(w, GWLP_HWNDPARENT, static_cast<LONG_PTR>(static_cast<std::int32_t>(pane)));
    // The whole client area, shown, keeping its place among its siblings and not taking
    // the focus (SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW, 0x54).
    if (auto fn = impl_->Find<SetWindowPosFn>(kSetWindowPos))
        fn(w, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool WinHost::WindowExists(std::intptr_t window) { return ::IsWindow(AsWindow(window)) != FALSE; }

std::string WinHost::ArgumentText() {
    const wchar_t* line = GetCommandLineW();
    return Narrow(ArgumentTextOf(line ? line : L""));
}

bool WinHost::AnotherCopyRunning() {
    // The first call claims the mark for the rest of the process; later calls repeat
    // its answer. A name held by an object of another kind counts as no other copy.
    if (!impl_->runMutexClaimed) {
        // Set before the attempt, so a failed CreateMutexW is not tried again.
        impl_->runMutexClaimed = true;
        // The mutex is created unowned, as only the existence of its name matters.
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kRunMutexName);
        // Read at once, since a later system call could replace the error code.
        const DWORD error = GetLastError();
        // The handle is kept even when another copy made the mutex first, so the name lasts until
        // the last holder is gone.
        impl_->runMutex.Reset(mutex);
        impl_->anotherCopy = mutex != nullptr && error == ERROR_ALREADY_EXISTS;
    }
    return impl_->anotherCopy;
}

// The namespace qualifier is needed: the bare name would find this method and recurse without end.
// The same goes for the next method and for IsWindow.
std::string WinHost::ProgramDirectory() { return win32::ProgramDirectory(); }

std::string WinHost::CurrentDirectory() { return win32::CurrentDirectory(); }

// For "C:\My Dir\a.scr" /p 12, with the path quoted, the result is /p 12.
std::wstring ArgumentTextOf(const std::wstring& commandLine) {
    std::size_t i = 0;
    if (i < commandLine.size() && commandLine[i] == L'"') {
        // The search starts at 1 to pass the opening quote. With no closing quote the whole line
        // counts as the path, and the result is empty.
        const std::size_t close = commandLine.find(L'"', 1);
        i = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && commandLine[i] != L' ' && commandLine[i] != L'\t') ++i;
    }
    // One blank at most is dropped, so a.scr followed by two spaces and /s gives a space and then
    // /s.
    if (i < commandLine.size() && (commandLine[i] == L' ' || commandLine[i] == L'\t')) ++i;
    // i is at most the size here, and substr at exactly the size gives an empty string rather than
    // throwing.
    return commandLine.substr(i);
}

}  // namespace win32
