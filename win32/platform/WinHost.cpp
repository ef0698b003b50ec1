// WinHost: the start-up module's platform functions. Every function is resolved at its
// first call with LoadLibraryExW(LOAD_LIBRARY_SEARCH_SYSTEM32) and GetProcAddress, so a
// library planted beside the program or in the current directory is never loaded, and a
// missing library or entry point only makes that one call report "cannot be called".
#include "win32/platform/WinHost.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <map>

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

// Handles cross the host's interface as plain integers, and these casts change only the type.
HWND AsWindow(std::intptr_t h) { return reinterpret_cast<HWND>(h); }
std::intptr_t AsNumber(HWND h) { return reinterpret_cast<std::intptr_t>(h); }
HKEY AsKey(std::intptr_t h) { return reinterpret_cast<HKEY>(h); }

// The Local prefix puts the name in the session's own namespace, so copies run by two logged-on
// users do not see each other.
constexpr wchar_t kRunMutexName[] = L"Local\\Lumora.ScreenSaver.Run";

}  // namespace

// The addresses in functions point into the modules that libraries holds, so no module may be
// dropped while the host lives. No lock guards either cache: calls must come from one thread at a
// time.
struct WinHost::Impl {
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
            HMODULE module = Library(name.library);
            if (module) functions[entry] = GetProcAddress(module, name.function);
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
// Defined here, where Impl is complete, because unique_ptr must see the whole type to delete it.
WinHost::~WinHost() = default;

// As in the other forwarding calls, nullopt means the function was not found, while a result of 0
// is the system's own answer. The fields of info go in and come back even when the call fails.
std::optional<int> WinHost::GetVersionExA(startup::VersionInfo& info) {
    auto fn = impl_->Find<GetVersionExAFn>(kGetVersionExA);
    if (!fn) return std::nullopt;
    OSVERSIONINFOA record{};  // the 148-byte record
    static_assert(sizeof record == 148, "OSVERSIONINFOA is 148 bytes");
    // The caller's size is handed on as it stands; it has to be 148 to match this record.
    record.dwOSVersionInfoSize = info.Size;
    record.dwMajorVersion = info.MajorVersion;
    record.dwMinorVersion = info.MinorVersion;
    record.dwBuildNumber = info.BuildNumber;
    record.dwPlatformId = info.PlatformId;
    // szCSDVersion holds 128 bytes and starts zeroed, so copying at most 127 keeps a terminator: a
    // 200-byte text is cut to 127.
    const std::size_t pack = info.ServicePack.size() < 127 ? info.ServicePack.size() : 127;
    std::memcpy(record.szCSDVersion, info.ServicePack.data(), pack);
    const BOOL result = fn(&record);
    info.Size = record.dwOSVersionInfoSize;
    info.MajorVersion = record.dwMajorVersion;
    info.MinorVersion = record.dwMinorVersion;
    info.BuildNumber = record.dwBuildNumber;
    info.PlatformId = record.dwPlatformId;
    // The length is bounded by the array, so the read ends at 128 bytes even without a terminator.
    info.ServicePack.assign(record.szCSDVersion, strnlen(record.szCSDVersion, sizeof record.szCSDVersion));
    return result;
}

// The null class name matches windows of any class. A result of 0 means that no window has this
// title.
std::optional<std::intptr_t> WinHost::FindWindowA(const std::string& title) {
    auto fn = impl_->Find<FindWindowAFn>(kFindWindowA);
    if (!fn) return std::nullopt;
    return AsNumber(fn(nullptr, title.c_str()));
}

// After a call that was made, key is overwritten whatever the status, with 0 if nothing was
// opened. An opened key belongs to the caller, who hands it to RegCloseKey. With nullopt, key
// keeps its old value.
std::optional<long> WinHost::RegOpenKeyExA(std::intptr_t root, const std::string& subKey,
                                           std::uint32_t options, std::uint32_t access,
                                           std::intptr_t& key) {
    auto fn = impl_->Find<RegOpenKeyExAFn>(kRegOpenKeyExA);
    if (!fn) return std::nullopt;
    HKEY opened = nullptr;
    const LONG status = fn(AsKey(root), subKey.c_str(), options, access, &opened);
    key = reinterpret_cast<std::intptr_t>(opened);
    return status;
}

std::optional<long> WinHost::RegQueryValueExA(std::intptr_t key, const std::string& valueName,
                                              std::uint32_t& data, std::uint32_t& size) {
    auto fn = impl_->Find<RegQueryValueExAFn>(kRegQueryValueExA);
    if (!fn) return std::nullopt;
    // The buffer is data itself, so the size the caller gives may not exceed it.
    DWORD type = 0;
    // A size of 16 becomes 4, and a size of 2 stays 2.
    DWORD bytes = size < sizeof data ? size : sizeof data;
    const LONG status = fn(AsKey(key), valueName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(&data), &bytes);
    // This can exceed 4: for a 10-byte value the call fails with ERROR_MORE_DATA and reports the
    // 10 bytes it needs.
    size = bytes;
    return status;
}

std::optional<long> WinHost::RegCloseKey(std::intptr_t key) {
    auto fn = impl_->Find<RegCloseKeyFn>(kRegCloseKey);
    if (!fn) return std::nullopt;
    return fn(AsKey(key));
}

// The system gets the address of a single 32-bit slot, so this suits actions that read or write at
// most four bytes there, or that ignore the pointer. If the system writes nothing, value comes
// back unchanged.
std::optional<int> WinHost::SystemParametersInfoA(std::uint32_t action, std::uint32_t param,
                                                  std::uint32_t& value, std::uint32_t winIni) {
    auto fn = impl_->Find<SystemParametersInfoAFn>(kSystemParametersInfoA);
    if (!fn) return std::nullopt;
    DWORD slot = value;
    const BOOL result = fn(action, param, &slot, winIni);
    value = slot;
    return result;
}

// insertAfter may also be one of the special values, such as -1 for HWND_TOPMOST, which passes
// through the cast intact.
std::optional<int> WinHost::SetWindowPos(std::intptr_t window, std::intptr_t insertAfter, int x,
                                         int y, int cx, int cy, std::uint32_t flags) {
    auto fn = impl_->Find<SetWindowPosFn>(kSetWindowPos);
    if (!fn) return std::nullopt;
    return fn(AsWindow(window), AsWindow(insertAfter), x, y, cx, cy, flags);
}

// The result is the new display count, not a success flag. The cursor shows while the count is 0
// or more, so hiding it once from 0 returns -1, and each hide needs its own show.
std::optional<int> WinHost::ShowCursor(bool show) {
    auto fn = impl_->Find<ShowCursorFn>(kShowCursor);
    if (!fn) return std::nullopt;
    return fn(show ? TRUE : FALSE);
}

// Without password.cpl in the system directory this gives nullopt, which callers must keep apart
// from the 0 of a check that did not succeed.
std::optional<int> WinHost::VerifyScreenSavePwd(std::intptr_t window) {
    auto fn = impl_->Find<VerifyScreenSavePwdFn>(kVerifyScreenSavePwd);
    if (!fn) return std::nullopt;
    return fn(AsWindow(window));
}

std::optional<std::uint32_t> WinHost::PwdChangePasswordA(const std::string& provider,
                                                         std::intptr_t parent,
                                                         std::uint32_t reserved1,
                                                         std::uint32_t reserved2) {
    auto fn = impl_->Find<PwdChangePasswordAFn>(kPwdChangePasswordA);
    if (!fn) return std::nullopt;
    return fn(provider.c_str(), AsWindow(parent), reserved1, reserved2);
}

// If the call fails, rect comes back with the values it went in with.
std::optional<int> WinHost::GetClientRect(std::intptr_t window, startup::Rect& rect) {
    auto fn = impl_->Find<GetClientRectFn>(kGetClientRect);
    if (!fn) return std::nullopt;
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    const BOOL result = fn(AsWindow(window), &r);
    rect = {r.left, r.top, r.right, r.bottom};
    return result;
}

std::optional<std::int32_t> WinHost::GetWindowLongA(std::intptr_t window, int index) {
    auto fn = impl_->Find<GetWindowLongAFn>(kGetWindowLongA);
    if (!fn) return std::nullopt;
    return fn(AsWindow(window), index);
}

std::optional<std::int32_t> WinHost::SetWindowLongA(std::intptr_t window, int index,
                                                    std::int32_t value) {
    // With the value -2, the 64-bit call receives 0xFFFFFFFFFFFFFFFE. In a 32-bit program the
    // table names SetWindowLongA here, and the pointer-sized type still fits because LONG_PTR is
    // then 32 bits wide.
    if (index == startup::win::GwlHwndParent) {
        // The value is a window handle; handles fit in 32 bits and are sign-extended.
        auto fn = impl_->Find<SetWindowLongPtrAFn>(kSetWindowLongPtrA);
        if (!fn) return std::nullopt;
        // The previous owner's handle is cut to its low 32 bits, from which sign extension
        // rebuilds it.
        return static_cast<std::int32_t>(fn(AsWindow(window), index, static_cast<LONG_PTR>(value)));
    }
    auto fn = impl_->Find<SetWindowLongAFn>(kSetWindowLongA);
    if (!fn) return std::nullopt;
    return fn(AsWindow(window), index, value);
}

// Returns the previous parent. A parent of 0 makes the desktop the new parent.
std::optional<std::intptr_t> WinHost::SetParent(std::intptr_t child, std::intptr_t parent) {
    auto fn = impl_->Find<SetParentFn>(kSetParent);
    if (!fn) return std::nullopt;
    return AsNumber(fn(AsWindow(child), AsWindow(parent)));
}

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

// Blocks until the user closes the box, which has no owner window.
void WinHost::ShowMessage(const std::string& text) {
    MessageBoxW(nullptr, Widen(text).c_str(), L"Lumora", MB_OK);
}

// The namespace qualifier is needed: the bare name would find this method and recurse without end.
// The same goes for the next method and for IsWindow.
std::string WinHost::ProgramDirectory() { return win32::ProgramDirectory(); }

std::string WinHost::CurrentDirectory() { return win32::CurrentDirectory(); }

bool WinHost::IsWindow(std::intptr_t window) { return ::IsWindow(AsWindow(window)) != FALSE; }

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
