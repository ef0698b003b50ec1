// The start-up module's intents on Windows: the exact platform calls each makes (against
// stand-ins for the system's functions), and each against the real registry, windows and
// libraries: the password value read by its bytes, Windows 98 for one program, the
// password.cpl lookup (system directory only), the embedding and the rest of Main's needs.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/Paths.h"
#include "support/TempDir.h"
#include "win32/platform/Directories.h"
#include "win32/platform/WinHost.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace {

using startup::Platform;

// Lets win32::Scoped hold an HKEY: a null key stands for none held, and a held one is given back
// with RegCloseKey.
struct KeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Release(HKEY k) { RegCloseKey(k); }
};
using ScopedKey = win32::Scoped<HKEY, KeyTraits>;

// Opens the key under HKCU, creating it and its missing parents if need be. A failure gives an
// empty ScopedKey. Closing the handle does not remove a key created here, so a test that adds one
// of its own has to delete it.
ScopedKey CreateKey(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return ScopedKey();
    return ScopedKey(key);
}

// The bytes of a REG_SZ value as the registry keeps it: UTF-16 with its terminating 0.
std::vector<BYTE> Text(const std::wstring& text) {
    // The + 1 takes in the terminating 0: Text(L"1") gives the four bytes 31 00 00 00, and
    // Text(L"") gives two zero bytes.
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

// One registry value of HKCU, put back as it was when the test ends.
class RegistryValue {
public:
    // Keeps the key open for the object's whole life and notes the value's type, size and bytes.
    // The name is held as a pointer, not copied, so it must outlive the object; the string
    // literals passed here do.
    RegistryValue(const wchar_t* keyPath, const wchar_t* name)
        : key_(CreateKey(keyPath)), name_(name) {
        DWORD size = 0;
        // Asked with no buffer, the registry reports only type and size, which is what the vector
        // needs before the real read.
        had_ = RegQueryValueExW(key_.Get(), name_, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS;
        saved_.resize(size);
        // A value of zero length has nothing to read, but had_ stays true, so the destructor
        // writes it back empty instead of deleting it.
        if (had_ && size)
            RegQueryValueExW(key_.Get(), name_, nullptr, &type_, saved_.data(), &size);
    }
    // A value that did not exist before is deleted, so whatever Set last wrote does not stay
    // behind in the user's registry.
    ~RegistryValue() {
        if (had_)
            RegSetValueExW(key_.Get(), name_, 0, type_, saved_.data(), static_cast<DWORD>(saved_.size()));
        else
            Remove();
    }
    // A copy would restore the same value a second time, perhaps over what a later test had
    // written.
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

    bool Set(DWORD type, const std::vector<BYTE>& bytes) {
        return RegSetValueExW(key_.Get(), name_, 0, type, bytes.data(),
                              static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    }
    bool SetDword(DWORD value) {
        return Set(REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)});
    }
    // The result is ignored: deleting a value that is already absent fails, and that is the state
    // wanted.
    void Remove() { RegDeleteValueW(key_.Get(), name_); }

private:
    ScopedKey key_;
    const wchar_t* name_;
    bool had_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> saved_;
};

TEST(WinHost, ReadsScreenSaveUsePasswordByItsBytes) {
    struct Case {
        const char* what;
        bool present;
        DWORD type;
        std::vector<BYTE> bytes;
        bool on;
    };
    const Case cases[] = {
        {"DWORD 1", true, REG_DWORD, {1, 0, 0, 0}, true},
        {"DWORD 0", true, REG_DWORD, {0, 0, 0, 0}, false},
        {"text \"1\"", true, REG_SZ, Text(L"1"), true},  // its bytes 31 00 00 00
        {"empty text", true, REG_SZ, Text(L""), false},
        {"absent", false, 0, {}, false},
        {"8 bytes of binary", true, REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}, false},
    };
    RegistryValue value(L"Control Panel\\Desktop", L"ScreenSaveUsePassword");
    win32::WinHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.present)
            ASSERT_TRUE(value.Set(c.type, c.bytes));
        else
            value.Remove();
        EXPECT_EQ(host.PasswordSettingOn(), c.on);
    }
}

// Stand-ins for the system's functions, found by a host's resolver in their place: each
// records its call with its arguments, and answers as the test sets.
namespace standin {

std::vector<std::string> calls;
std::vector<std::string> asked;  // "library!function", in the order the host asked
std::vector<std::string> missing;  // functions the resolver cannot find
DWORD platformId = VER_PLATFORM_WIN32_NT;
LONG openStatus = ERROR_SUCCESS;
std::optional<std::vector<BYTE>> value;  // ScreenSaveUsePassword's bytes; nothing: no value
BOOL verifyAnswer = TRUE;
HWND found = nullptr;  // what FindWindowA finds

template <typename... A>
void Log(const std::string& name, const A&... args) {
    std::ostringstream s;
    s << name << "(";
    [[maybe_unused]] const char* sep = "";
    ((s << sep << args, sep = ","), ...);
    s << ")";
    calls.push_back(s.str());
}

std::intptr_t N(const void* handle) { return reinterpret_cast<std::intptr_t>(handle); }

BOOL WINAPI GetVersionExA(OSVERSIONINFOA* record) {
    Log("GetVersionExA", record->dwOSVersionInfoSize);
    record->dwPlatformId = platformId;
    return TRUE;
}
HWND WINAPI FindWindowA(LPCSTR cls, LPCSTR title) {
    Log("FindWindowA", cls ? cls : "null", title);
    return found;
}
LONG WINAPI RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key) {
    Log("RegOpenKeyExA", N(root), subKey, options, access);
    if (openStatus == ERROR_SUCCESS) *key = reinterpret_cast<HKEY>(42);
    return openStatus;
}
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
    Log("RegQueryValueExA", N(key), name, N(reserved), type ? "type" : "null", *size);
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (value->size() > *size) return ERROR_MORE_DATA;
    std::copy(value->begin(), value->end(), data);
    *size = static_cast<DWORD>(value->size());
    return ERROR_SUCCESS;
}
LONG WINAPI RegCloseKey(HKEY key) {
    Log("RegCloseKey", N(key));
    return ERROR_SUCCESS;
}
BOOL WINAPI SystemParametersInfoA(UINT action, UINT param, void* slot, UINT winIni) {
    Log("SystemParametersInfoA", action, param, *static_cast<DWORD*>(slot), winIni);
    return TRUE;
}
BOOL WINAPI SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Log("SetWindowPos", N(window), N(after), x, y, cx, cy, flags);
    return TRUE;
}
int WINAPI ShowCursor(BOOL show) {
    Log("ShowCursor", show);
    return 0;
}
BOOL WINAPI VerifyScreenSavePwd(HWND window) {
    Log("VerifyScreenSavePwd", N(window));
    return verifyAnswer;
}
DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND parent, DWORD a, DWORD b) {
    Log("PwdChangePasswordA", provider, N(parent), a, b);
    return 0;
}
BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    Log("GetClientRect", N(window));
    *rect = RECT{0, 0, 152, 112};
    return TRUE;
}
LONG WINAPI GetWindowLongA(HWND window, int index) {
    Log("GetWindowLongA", N(window), index);
    return static_cast<LONG>(WS_POPUP | WS_VISIBLE);
}
LONG WINAPI SetWindowLongA(HWND window, int index, LONG v) {
    Log("SetWindowLongA", N(window), index, v);
    return 0;
}
LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR v) {
    Log("SetWindowLongPtrA", N(window), index, v);
    return 0;
}
HWND WINAPI SetParent(HWND child, HWND parent) {
    Log("SetParent", N(child), N(parent));
    return nullptr;
}

const std::map<std::string, void*> kFunctions = {
    {"GetVersionExA", reinterpret_cast<void*>(&GetVersionExA)},
    {"FindWindowA", reinterpret_cast<void*>(&FindWindowA)},
    {"RegOpenKeyExA", reinterpret_cast<void*>(&RegOpenKeyExA)},
    {"RegQueryValueExA", reinterpret_cast<void*>(&RegQueryValueExA)},
    {"RegCloseKey", reinterpret_cast<void*>(&RegCloseKey)},
    {"SystemParametersInfoA", reinterpret_cast<void*>(&SystemParametersInfoA)},
    {"SetWindowPos", reinterpret_cast<void*>(&SetWindowPos)},
    {"ShowCursor", reinterpret_cast<void*>(&ShowCursor)},
    {"VerifyScreenSavePwd", reinterpret_cast<void*>(&VerifyScreenSavePwd)},
    {"PwdChangePasswordA", reinterpret_cast<void*>(&PwdChangePasswordA)},
    {"GetClientRect", reinterpret_cast<void*>(&GetClientRect)},
    {"GetWindowLongA", reinterpret_cast<void*>(&GetWindowLongA)},
    {"SetWindowLongA", reinterpret_cast<void*>(&SetWindowLongA)},
    {"SetWindowLongPtrA", reinterpret_cast<void*>(&SetWindowLongPtrA)},
    {"SetParent", reinterpret_cast<void*>(&SetParent)},
};

// A host that calls the stand-ins, everything reset.
win32::WinHost Host() {
    calls.clear();
    asked.clear();
    missing.clear();
    platformId = VER_PLATFORM_WIN32_NT;
    openStatus = ERROR_SUCCESS;
    value = std::vector<BYTE>{1, 0, 0, 0};
    verifyAnswer = TRUE;
    found = nullptr;
    return win32::WinHost([](const std::wstring& library, const char* function) -> void* {
        asked.push_back(win32::Narrow(library) + "!" + function);
        if (std::find(missing.begin(), missing.end(), function) != missing.end()) return nullptr;
        return kFunctions.at(function);
    });
}

}  // namespace standin

using Calls = std::vector<std::string>;

TEST(WinHostCalls, ThePlatformFromTheVersionRecordOf148Bytes) {
    const std::pair<DWORD, Platform> cases[] = {
        {1, Platform::Win9x}, {2, Platform::NT}, {0, Platform::Unknown}, {3, Platform::Unknown}};
    for (const auto& [id, platform] : cases) {
        win32::WinHost host = standin::Host();
        standin::platformId = id;
        EXPECT_EQ(host.SystemPlatform(), platform) << id;
        EXPECT_EQ(standin::calls, Calls{"GetVersionExA(148)"});
    }
    win32::WinHost host = standin::Host();
    standin::missing = {"GetVersionExA"};
    EXPECT_EQ(host.SystemPlatform(), Platform::Unknown);
    EXPECT_EQ(standin::asked, Calls{"kernel32!GetVersionExA"});
}

TEST(WinHostCalls, ThePasswordSettingIsReadByItsBytesAndTheKeyAlwaysClosed) {
    const std::string open = "RegOpenKeyExA(-2147483647,Control Panel\\Desktop,0,1)";
    const std::string query = "RegQueryValueExA(42,ScreenSaveUsePassword,0,type,4)";
    const std::string close = "RegCloseKey(42)";
    using Bytes = std::vector<BYTE>;
    const struct {
        const char* what;
        bool advapi;
        LONG openStatus;
        std::optional<Bytes> value;
        bool on;
        Calls calls;
    } cases[] = {
        {"advapi32 missing", false, ERROR_SUCCESS, Bytes{1, 0, 0, 0}, false, {}},
        {"the key cannot be opened", true, ERROR_FILE_NOT_FOUND, Bytes{1, 0, 0, 0}, false, {open}},
        {"no value", true, ERROR_SUCCESS, std::nullopt, false, {open, query, close}},
        {"DWORD 1", true, ERROR_SUCCESS, Bytes{1, 0, 0, 0}, true, {open, query, close}},
        {"DWORD 0", true, ERROR_SUCCESS, Bytes{0, 0, 0, 0}, false, {open, query, close}},
        {"the high byte only", true, ERROR_SUCCESS, Bytes{0, 0, 0, 1}, true, {open, query, close}},
        {"text \"1\"", true, ERROR_SUCCESS, Bytes{'1', 0}, true, {open, query, close}},
        {"text \"0\"", true, ERROR_SUCCESS, Bytes{'0', 0}, true, {open, query, close}},
        {"empty text", true, ERROR_SUCCESS, Bytes{0}, false, {open, query, close}},
        {"8 bytes", true, ERROR_SUCCESS, Bytes{1, 1, 1, 1, 1, 1, 1, 1}, false, {open, query, close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win32::WinHost host = standin::Host();
        if (!c.advapi) standin::missing = {"RegOpenKeyExA", "RegQueryValueExA", "RegCloseKey"};
        standin::openStatus = c.openStatus;
        standin::value = c.value;
        EXPECT_EQ(host.PasswordSettingOn(), c.on);
        EXPECT_EQ(standin::calls, c.calls);
    }
}

TEST(WinHostCalls, EachIntentMakesItsCallsWithTheirArguments) {
    const struct {
        const char* what;
        std::function<void(win32::WinHost&)> intent;
        Calls calls;
    } cases[] = {
        {"saver running", [](win32::WinHost& h) { h.SetSaverRunning(true); }, {"SystemParametersInfoA(97,1,0,0)"}},
        {"saver no longer running", [](win32::WinHost& h) { h.SetSaverRunning(false); },
         {"SystemParametersInfoA(97,0,0,0)"}},
        {"topmost", [](win32::WinHost& h) { h.SetTopmost(4660, true); }, {"SetWindowPos(4660,-1,0,0,0,0,3)"}},
        {"no longer topmost", [](win32::WinHost& h) { h.SetTopmost(4660, false); },
         {"SetWindowPos(4660,-2,0,0,0,0,3)"}},
        {"pointer hidden", [](win32::WinHost& h) { h.ShowPointer(false); }, {"ShowCursor(0)"}},
        {"pointer shown", [](win32::WinHost& h) { h.ShowPointer(true); }, {"ShowCursor(1)"}},
        {"the password prompt", [](win32::WinHost& h) { EXPECT_EQ(h.VerifyPassword(4660), true); },
         {"VerifyScreenSavePwd(4660)"}},
        {"the password change", [](win32::WinHost& h) { EXPECT_TRUE(h.ChangePassword(-2)); },
         {"PwdChangePasswordA(SCRSAVE,-2,0,0)"}},
        {"the display settings", [](win32::WinHost& h) { EXPECT_FALSE(h.DisplayPropertiesOpen()); },
         {"FindWindowA(null,Display Properties)"}},
        // popup 0x80000000 | visible 0x10000000 becomes child 0x40000000 | visible; the
        // whole client area, shown without activation in its place among its siblings (0x54)
        {"the preview pane", [](win32::WinHost& h) { h.EmbedInPane(4660, 77); },
         {"GetClientRect(77)", "GetWindowLongA(4660,-16)", "SetWindowLongA(4660,-16,1342177280)", "SetParent(4660,77)",
          "SetWindowLongPtrA(4660,-8,77)", "SetWindowPos(4660,0,0,0,152,112,84)"}},
        {"a pane of a negative handle", [](win32::WinHost& h) { h.EmbedInPane(4660, -2); },
         {"GetClientRect(-2)", "GetWindowLongA(4660,-16)", "SetWindowLongA(4660,-16,1342177280)", "SetParent(4660,-2)",
          "SetWindowLongPtrA(4660,-8,-2)", "SetWindowPos(4660,0,0,0,152,112,84)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win32::WinHost host = standin::Host();
        c.intent(host);
        EXPECT_EQ(standin::calls, c.calls);
    }

    // The answers, and the libraries each function is looked up in.
    win32::WinHost host = standin::Host();
    standin::verifyAnswer = FALSE;
    EXPECT_EQ(host.VerifyPassword(1), false);
    standin::found = reinterpret_cast<HWND>(0x777);
    EXPECT_TRUE(host.DisplayPropertiesOpen());
    host.PasswordSettingOn();
    host.SetSaverRunning(true);
    host.ShowPointer(true);
    host.ChangePassword(0);
    host.EmbedInPane(1, 2);
    EXPECT_EQ(standin::asked,
              (Calls{"password.cpl!VerifyScreenSavePwd", "user32!FindWindowA", "advapi32.dll!RegOpenKeyExA",
                     "advapi32.dll!RegQueryValueExA", "advapi32.dll!RegCloseKey", "user32!SystemParametersInfoA",
                     "user32!ShowCursor", "mpr!PwdChangePasswordA", "user32!GetClientRect", "user32!GetWindowLongA",
                     "user32!SetWindowLongA", "user32!SetParent", "user32!SetWindowLongPtrA", "user32!SetWindowPos"}));
}

TEST(WinHostCalls, AFunctionThatCannotBeFoundFailsOnlyItsIntent) {
    win32::WinHost host = standin::Host();
    standin::missing = {"VerifyScreenSavePwd", "PwdChangePasswordA", "FindWindowA", "SetParent"};
    EXPECT_EQ(host.VerifyPassword(4660), std::nullopt);
    EXPECT_FALSE(host.ChangePassword(0));
    EXPECT_FALSE(host.DisplayPropertiesOpen());
    host.EmbedInPane(4660, 77);
    EXPECT_EQ(standin::calls, (Calls{"GetClientRect(77)", "GetWindowLongA(4660,-16)", "SetWindowLongA(4660,-16,1342177280)",
                                     "SetWindowLongPtrA(4660,-8,77)", "SetWindowPos(4660,0,0,0,152,112,84)"}));
    // Looked up again at the next call: it may be there by then.
    standin::missing.clear();
    EXPECT_EQ(host.VerifyPassword(4660), true);
}

// Runs the probe program (or a copy of it elsewhere) with the given argument text and
// returns its report.
std::string RunProbe(const std::string& arguments,
                     const std::string& program = fixtures::WindowsPath(LUMORA_HOST_PROBE)) {
    // Declared first and so destroyed last: the report file's handle is closed before the
    // directory goes.
    testsupport::TempDir dir;
    const std::wstring out = win32::Widen(dir.File("report.txt"));
    // The probe learns where to write from its environment. CreateProcessW gets no environment
    // block of its own, so the child inherits this variable; it is cleared again after the wait.
    SetEnvironmentVariableW(L"LUMORA_PROBE_OUT", out.c_str());
    // No blank is put between the quoted program and the arguments, so callers supply their own.
    // That lets a test control exactly what follows the path.
    std::wstring line = L"\"" + win32::Widen(program) + L"\"" + win32::Widen(arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, hence the modifiable line.data() rather than
    // a constant string.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "cannot start the probe";
    win32::ScopedHandle process(pi.hProcess), thread(pi.hThread);
    // The report is read only after the process ends or a minute has passed, so a stuck probe
    // cannot hold up the tests for ever.
    WaitForSingleObject(process.Get(), 60000);
    SetEnvironmentVariableW(L"LUMORA_PROBE_OUT", nullptr);

    win32::ScopedFile file(CreateFileW(out.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    // The error texts are returned in place of a report. They contain none of the lines the tests
    // search for, so a failed start shows up as a failed expectation.
    if (!file) return "no report";
    char buffer[4096];
    DWORD got = 0;
    // One read takes at most 4096 bytes of report. If it fails, got is still 0 and the result is
    // an empty string.
    ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr);
    return std::string(buffer, got);
}

TEST(WinHost, ReportsWindows98ForAProgramWineIsToldToTreatSo) {
    {
        RegistryValue version(L"Software\\Wine\\AppDefaults\\lumora_host_probe.exe", L"Version");
        ASSERT_TRUE(version.Set(REG_SZ, Text(L"win98")));
        const std::string report = RunProbe("");
        EXPECT_NE(report.find("platform=9x\n"), std::string::npos) << report;
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\lumora_host_probe.exe");
    EXPECT_NE(RunProbe("").find("platform=NT\n"), std::string::npos);
    EXPECT_EQ(win32::WinHost().SystemPlatform(), Platform::NT);
}

// A quoted program ends at its closing quote, an unquoted one at the first blank or tab, and then
// a single separator is dropped. So three blanks before /s leave two, and trailing blanks stay.
// With nothing after the quote to drop, "/a 5" comes whole, and an unterminated quote swallows the
// entire line.
TEST(WinHost, ArgumentTextIsWhatFollowsTheProgramPathAndOneBlank) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\"C:\\Saver Dir\\Lumora.scr\" /p 123", L"/p 123"},
        {L"C:\\Lumora.scr /s", L"/s"},
        {L"C:\\Lumora.scr   /s  ", L"  /s  "},
        {L"C:\\Lumora.scr\t/c:123", L"/c:123"},
        {L"\"C:\\Lumora.scr\"/a 5", L"/a 5"},
        {L"C:\\Lumora.scr", L""},
        {L"C:\\Lumora.scr ", L""},
        {L"\"C:\\unterminated /s", L""},
        {L"", L""},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(win32::Narrow(line));
        EXPECT_EQ(win32::ArgumentTextOf(line), expected);
    }
    // The real command line of a process, with a handle text that keeps its blanks.
    EXPECT_NE(RunProbe("  /p 123").find("args=[ /p 123]\n"), std::string::npos);
}

// Puts the stand-in password.cpl at a path and takes it away again. Declare it before
// the host that loads it, so that the host frees the library before the file goes.
class PlantedFile {
public:
    // Only records the path; the file appears when Plant is called, so a test can first try the
    // host without the library.
    explicit PlantedFile(std::wstring path) : path_(std::move(path)) {}
    ~PlantedFile() { DeleteFileW(path_.c_str()); }
    PlantedFile(const PlantedFile&) = delete;
    PlantedFile& operator=(const PlantedFile&) = delete;
    // FALSE lets the copy replace a file already at the path. The result is false if the copy
    // fails, for instance without write access to the directory.
    bool Plant() {
        return CopyFileW(win32::Widen(fixtures::WindowsPath(LUMORA_PASSWORD_FIXTURE)).c_str(),
                         path_.c_str(), FALSE) != 0;
    }

private:
    std::wstring path_;
};

// True for directories as well as files; any failure to get the attributes counts as absent.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring SystemDirectoryFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir) + L"\\" + name;
}

std::wstring ProgramDirectoryFile(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    // The + 1 keeps the final backslash: "C:\T\a.exe" gives "C:\T\" before the name is added.
    // Without a backslash npos + 1 wraps to 0, leaving just the name.
    return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
}

constexpr wchar_t kFixtureKey[] = L"Software\\Lumora\\Tests\\PasswordFixture";

DWORD FixtureValue(const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, kFixtureKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

// RegSetKeyValueW creates the key when it is missing, which it is at the start of each test
// because SetUp deletes it.
bool SetAnswer(DWORD answer) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kFixtureKey, L"Answer", REG_DWORD, &answer,
                           sizeof answer) == ERROR_SUCCESS;
}

// Makes dir the current directory for one scope.
class CurrentDirectory {
public:
    // Remembers the old directory before changing it. Declare this after the TempDir it enters, so
    // that the process leaves the directory before that object is destroyed; Windows does not
    // remove a directory that is some process's current one.
    explicit CurrentDirectory(const std::string& dir) {
        GetCurrentDirectoryW(MAX_PATH, previous_);
        ok_ = SetCurrentDirectoryW(win32::Widen(dir).c_str()) != 0;
    }
    ~CurrentDirectory() { SetCurrentDirectoryW(previous_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    bool Ok() const { return ok_; }

private:
    wchar_t previous_[MAX_PATH] = {};
    bool ok_ = false;
};

// The stand-in's answer and call record start afresh for each test.
class PasswordCpl : public ::testing::Test {
protected:
    // Done before as well as after, so that a run broken off earlier leaves no old answer or
    // count. Deleting a missing key merely fails.
    void SetUp() override { RegDeleteKeyW(HKEY_CURRENT_USER, kFixtureKey); }
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kFixtureKey); }
};

TEST_F(PasswordCpl, IsCalledFromTheSystemDirectoryWithTheAnswerItGives) {
    const std::intptr_t window = 0x1234;
    PlantedFile installed(SystemDirectoryFile(L"password.cpl"));
    win32::WinHost host;
    ASSERT_FALSE(Exists(SystemDirectoryFile(L"password.cpl")));
    EXPECT_EQ(host.VerifyPassword(window), std::nullopt);

    // Looked up again at the next call: the missing library only failed that one.
    ASSERT_TRUE(installed.Plant());
    ASSERT_TRUE(SetAnswer(1));
    EXPECT_EQ(host.VerifyPassword(window), true);
    ASSERT_TRUE(SetAnswer(0));
    EXPECT_EQ(host.VerifyPassword(window), false);
    EXPECT_EQ(FixtureValue(L"Calls"), 2u);

    DWORD64 passed = 0;
    DWORD size = sizeof passed;
    RegGetValueW(HKEY_CURRENT_USER, kFixtureKey, L"Window", RRF_RT_REG_QWORD, nullptr, &passed, &size);
    EXPECT_EQ(passed, static_cast<DWORD64>(window));
}

TEST_F(PasswordCpl, IsNeverLoadedFromTheCurrentOrTheProgramDirectory) {
    ASSERT_FALSE(Exists(SystemDirectoryFile(L"password.cpl")));
    testsupport::TempDir dir;
    PlantedFile inCurrent(win32::Widen(dir.File("password.cpl")));
    PlantedFile besideProgram(ProgramDirectoryFile(L"password.cpl"));
    ASSERT_TRUE(inCurrent.Plant());
    ASSERT_TRUE(besideProgram.Plant());
    ASSERT_TRUE(SetAnswer(1));
    CurrentDirectory current(dir.Path());
    ASSERT_TRUE(current.Ok());

    win32::WinHost host;
    EXPECT_EQ(host.VerifyPassword(0), std::nullopt);
    EXPECT_EQ(FixtureValue(L"Calls"), 0u);
}

TEST(WinHost, CallsThePasswordChangeOfMpr) {
    // Wine's mpr has the entry point as a stub that shows nothing.
    EXPECT_TRUE(win32::WinHost().ChangePassword(0));
}

struct WindowClass {
    WindowClass() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumoraHostTestWindow";
        RegisterClassW(&wc);
    }
};

// The static registers the class on the first call only, since registering the same name again
// would fail. Width and height are outer sizes, so a window with a frame has a smaller client
// area. WS_VISIBLE is not in the styles the tests pass, so the windows start hidden.
win32::ScopedWindow MakeWindow(DWORD style, const wchar_t* title, int w, int h) {
    static WindowClass once;
    return win32::ScopedWindow(CreateWindowExW(0, L"LumoraHostTestWindow", title, style, 10, 10, w, h,
                                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
}

// The host's calls take window handles as plain integers.
std::intptr_t Number(HWND h) { return reinterpret_cast<std::intptr_t>(h); }

TEST(WinHost, EmbeddingMakesTheWindowAChildCoveringThePane) {
    win32::WinHost host;
    win32::ScopedWindow pane = MakeWindow(WS_OVERLAPPEDWINDOW, L"pane", 300, 200);
    win32::ScopedWindow display = MakeWindow(WS_POPUP, L"display", 50, 50);
    ASSERT_TRUE(pane && display);

    host.EmbedInPane(Number(display.Get()), Number(pane.Get()));
    EXPECT_TRUE(IsChild(pane.Get(), display.Get()));
    const LONG style = GetWindowLongW(display.Get(), GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    RECT expected{}, placed{};
    ::GetClientRect(pane.Get(), &expected);
    GetWindowRect(display.Get(), &placed);
    MapWindowPoints(nullptr, pane.Get(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, expected.right);
    EXPECT_EQ(placed.bottom, expected.bottom);
    EXPECT_TRUE(host.WindowExists(Number(display.Get())));
    EXPECT_FALSE(host.WindowExists(0));
}

TEST(WinHost, SaverModeReachesTheSystem) {
    win32::WinHost host;
    win32::ScopedWindow window = MakeWindow(WS_POPUP, L"show", 100, 100);
    const std::intptr_t w = Number(window.Get());

    host.SetTopmost(w, true);
    EXPECT_TRUE(GetWindowLongW(window.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    host.SetTopmost(w, false);
    EXPECT_FALSE(GetWindowLongW(window.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The display counter, as a step of its own tells it after each step of the host's.
    const int start = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    host.ShowPointer(false);
    EXPECT_EQ(ShowCursor(TRUE), start);  // down one, then up one
    host.ShowPointer(true);
    EXPECT_EQ(ShowCursor(FALSE), start);  // up one, then down one

    host.SetSaverRunning(true);
    host.SetSaverRunning(false);
}

TEST(WinHost, FindsTheDisplayPropertiesWindowByItsTitle) {
    win32::WinHost host;
    EXPECT_FALSE(host.DisplayPropertiesOpen());
    win32::ScopedWindow dialog = MakeWindow(WS_OVERLAPPEDWINDOW, L"Display Properties", 100, 100);
    EXPECT_TRUE(host.DisplayPropertiesOpen());
}

// The hosts are held by pointer so that the test decides when each one goes. The last check uses a
// new host, made after both are gone, and must find no mark left.
TEST(WinHost, TheRunMarkIsHeldUntilItsHostGoes) {
    auto first = std::make_unique<win32::WinHost>();
    EXPECT_FALSE(first->AnotherCopyRunning());
    EXPECT_FALSE(first->AnotherCopyRunning());  // its own mark is no other copy
    auto second = std::make_unique<win32::WinHost>();
    EXPECT_TRUE(second->AnotherCopyRunning());
    first.reset();
    second.reset();
    EXPECT_FALSE(win32::WinHost().AnotherCopyRunning());
}

// The separators before the file name are dropped, doubled ones too, except where that would turn
// the root "C:\" into "C:". The result is UTF-8, so \xFC becomes C3 BC, and a path without a
// directory gives empty text.
TEST(WinHost, AFilesDirectoryKeepsTheBackslashOfARootOnly) {
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"C:\\Saver\\Lumora.scr", "C:\\Saver"},
        {L"C:\\Lumora.scr", "C:\\"},
        {L"C:\\Saver\\\\Lumora.scr", "C:\\Saver"},
        {L"\\\\server\\share\\Lumora.scr", "\\\\server\\share"},
        {L"C:\\Saver \xFC\\Lumora.scr", "C:\\Saver \xC3\xBC"},
        {L"Lumora.scr", ""},
        {L"", ""},
    };
    for (const auto& [path, dir] : cases) {
        SCOPED_TRACE(win32::Narrow(path));
        EXPECT_EQ(win32::DirectoryOfFile(path), dir);
    }

    // A program in a drive root: its directory is the root, "\" and all.
    const std::wstring root = L"C:\\lumora_host_probe.exe";
    ASSERT_TRUE(CopyFileW(win32::Widen(fixtures::WindowsPath(LUMORA_HOST_PROBE)).c_str(), root.c_str(), FALSE));
    const std::string report = RunProbe("", win32::Narrow(root));
    // RunProbe has waited for the process by now; Windows would not delete the file of a program
    // still running.
    DeleteFileW(root.c_str());
    EXPECT_NE(report.find("\nprogram=C:\\\n"), std::string::npos) << report;
}

TEST(WinHost, DirectoriesComeWithoutATrailingBackslashUnlessARoot) {
    win32::WinHost host;
    const std::string program = host.ProgramDirectory();
    ASSERT_FALSE(program.empty());
    EXPECT_NE(program.back(), '\\');
    // Proves that the directory is the one this program lies in, which ties the test to the file
    // name win32_tests.exe.
    EXPECT_NE(GetFileAttributesW(win32::Widen(program + "\\win32_tests.exe").c_str()),
              INVALID_FILE_ATTRIBUTES);

    testsupport::TempDir dir;
    const std::string unicode = dir.File("Lumora \xC3\xBC \xE2\x98\x80");  // "ü ☀"
    ASSERT_TRUE(CreateDirectoryW(win32::Widen(unicode).c_str(), nullptr));
    {
        // Entered with a trailing backslash on purpose; the host must return the path without it.
        CurrentDirectory current(unicode + "\\");
        ASSERT_TRUE(current.Ok());
        EXPECT_EQ(host.CurrentDirectory(), unicode);
    }
    CurrentDirectory root("C:\\");
    ASSERT_TRUE(root.Ok());
    EXPECT_EQ(host.CurrentDirectory(), "C:\\");
}

}  // namespace
