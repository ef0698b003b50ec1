// The start-up module's platform functions against the real registry, windows and
// libraries: the password value read by its bytes, Windows 98 for one program, the
// password.cpl lookup (system directory only), the embedding calls and the rest of Main's needs.
#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/Paths.h"
#include "support/TempDir.h"
#include "win32/platform/Directories.h"
#include "win32/platform/WinHost.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace {

using startup::win::HkeyCurrentUser;
using startup::win::KeyQueryValue;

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

// Each case puts a value of some type in the registry and reads it through the host into a
// four-byte number. The type does not decide the outcome, only the bytes and whether they fit: the
// text "1" reads as 0x31, its character code, not as 1.
TEST(WinHost, ReadsScreenSaveUsePasswordByItsBytes) {
    struct Case {
        const char* what;
        bool present;
        DWORD type;
        std::vector<BYTE> bytes;
        long status;
        // Compared only when status is ERROR_SUCCESS; for the failing cases the 0 is just a
        // filler.
        std::uint32_t data;
    };
    const Case cases[] = {
        {"DWORD 1", true, REG_DWORD, {1, 0, 0, 0}, ERROR_SUCCESS, 1},
        {"DWORD 0", true, REG_DWORD, {0, 0, 0, 0}, ERROR_SUCCESS, 0},
        {"text \"1\"", true, REG_SZ, Text(L"1"), ERROR_SUCCESS, 0x31},
        {"empty text", true, REG_SZ, Text(L""), ERROR_SUCCESS, 0},
        {"absent", false, 0, {}, ERROR_FILE_NOT_FOUND, 0},
        {"8 bytes of binary", true, REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}, ERROR_MORE_DATA, 0},
    };
    // Made once, outside the loop, so that it saves the user's own setting before the first case
    // overwrites it and restores it after the last.
    RegistryValue value(L"Control Panel\\Desktop", L"ScreenSaveUsePassword");
    win32::WinHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.present)
            ASSERT_TRUE(value.Set(c.type, c.bytes));
        else
            value.Remove();

        std::intptr_t key = 0;
        ASSERT_EQ(host.RegOpenKeyExA(HkeyCurrentUser, "Control Panel\\Desktop", 0, KeyQueryValue, key),
                  ERROR_SUCCESS);
        // data starts at 0 because a short value fills only part of it: empty text is no more than
        // a terminator. size offers four bytes, so the eight-byte binary value ends in
        // ERROR_MORE_DATA.
        std::uint32_t data = 0, size = 4;
        EXPECT_EQ(host.RegQueryValueExA(key, "ScreenSaveUsePassword", data, size), c.status);
        if (c.status == ERROR_SUCCESS) {
            EXPECT_EQ(data, c.data);
        }
        EXPECT_EQ(host.RegCloseKey(key), ERROR_SUCCESS);
    }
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

// The version is asked in a separate process because the Wine setting applies by program file
// name: the probe gets it, while this test program keeps its own version.
TEST(WinHost, ReportsWindows98ForAProgramWineIsToldToTreatSo) {
    {
        // The inner scope restores the value and closes the key before the key is deleted below,
        // so the second run of the probe sees no setting at all.
        RegistryValue version(L"Software\\Wine\\AppDefaults\\lumora_host_probe.exe", L"Version");
        ASSERT_TRUE(version.Set(REG_SZ, Text(L"win98")));
        const std::string report = RunProbe("");
        // Searching for both lines as one string also demands that they stand next to each other.
        // Platform 1 is the Windows 95/98 family, 2 is the NT family.
        EXPECT_NE(report.find("version-call=1\nplatform=1\n"), std::string::npos) << report;
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\lumora_host_probe.exe");
    EXPECT_NE(RunProbe("").find("platform=2\n"), std::string::npos);

    // The record is passed as it stands: a size other than 148 fails and leaves it unfilled.
    win32::WinHost host;
    startup::VersionInfo info;
    EXPECT_EQ(host.GetVersionExA(info), 0);
    EXPECT_EQ(info.PlatformId, 0u);
    // 148 is the size of OSVERSIONINFOA: five 32-bit fields, 20 bytes, and 128 characters of
    // service pack text.
    info.Size = 148;
    EXPECT_NE(host.GetVersionExA(info).value_or(0), 0);
    EXPECT_EQ(info.PlatformId, 2u);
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

// Goes from no library to an installed one with the same host, then through both answers. An empty
// result means the check could not be made, which is distinct from a 0 given by the library.
TEST_F(PasswordCpl, IsCalledFromTheSystemDirectoryWithTheAnswerItGives) {
    const std::intptr_t window = 0x1234;
    PlantedFile installed(SystemDirectoryFile(L"password.cpl"));
    win32::WinHost host;
    ASSERT_FALSE(Exists(SystemDirectoryFile(L"password.cpl")));
    EXPECT_EQ(host.VerifyScreenSavePwd(window), std::nullopt);

    // Looked up again at the next call: the missing library only failed that one.
    ASSERT_TRUE(installed.Plant());
    ASSERT_TRUE(SetAnswer(1));
    EXPECT_NE(host.VerifyScreenSavePwd(window).value_or(0), 0);
    ASSERT_TRUE(SetAnswer(0));
    EXPECT_EQ(host.VerifyScreenSavePwd(window), 0);
    EXPECT_EQ(FixtureValue(L"Calls"), 2u);

    DWORD64 passed = 0;
    DWORD size = sizeof passed;
    RegGetValueW(HKEY_CURRENT_USER, kFixtureKey, L"Window", RRF_RT_REG_QWORD, nullptr, &passed, &size);
    EXPECT_EQ(passed, static_cast<DWORD64>(window));
}

// With the system directory shown to have no such file, copies are put in the two other places a
// plain library search could look. Answer is set to 1 so that a copy loaded by mistake would give
// a result instead of none, and would also raise Calls.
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
    EXPECT_EQ(host.VerifyScreenSavePwd(0), std::nullopt);
    EXPECT_EQ(FixtureValue(L"Calls"), 0u);
}

TEST(WinHost, CallsThePasswordChangeOfMpr) {
    // Wine's mpr has the entry point as a stub that shows nothing.
    win32::WinHost host;
    // Shows just that the entry point was found and called; the value it returned does not matter
    // here.
    EXPECT_TRUE(host.PwdChangePasswordA("SCRSAVE", 0, 0, 0).has_value());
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

// Follows the embedding sequence: measure the pane, turn the popup into a child, attach it, then
// size and show it. The result is checked with direct system calls rather than through the host.
TEST(WinHost, EmbeddingCallsMakeAWindowAChildCoveringThePane) {
    using namespace startup::win;
    win32::WinHost host;
    win32::ScopedWindow pane = MakeWindow(WS_OVERLAPPEDWINDOW, L"pane", 300, 200);
    win32::ScopedWindow display = MakeWindow(WS_POPUP, L"display", 50, 50);
    ASSERT_TRUE(pane && display);

    startup::Rect rect;
    EXPECT_NE(host.GetClientRect(Number(pane.Get()), rect).value_or(0), 0);
    RECT expected{};
    ::GetClientRect(pane.Get(), &expected);
    EXPECT_EQ(rect.Right, expected.right);
    EXPECT_EQ(rect.Bottom, expected.bottom);

    const std::int32_t style = host.GetWindowLongA(Number(display.Get()), GwlStyle).value_or(0);
    EXPECT_TRUE(style & WsPopup);
    // The style changes before SetParent, which does not itself swap WS_POPUP for WS_CHILD.
    host.SetWindowLongA(Number(display.Get()), GwlStyle,
                        static_cast<std::int32_t>((style & ~WsPopup) | WsChild));
    host.SetParent(Number(display.Get()), Number(pane.Get()));
    // Window handles have only 32 significant bits, even in a 64-bit process, so the narrowing
    // cast loses nothing.
    host.SetWindowLongA(Number(display.Get()), GwlHwndParent,
                        static_cast<std::int32_t>(Number(pane.Get())));
    host.SetWindowPos(Number(display.Get()), 0, 0, 0, rect.Right, rect.Bottom,
                      SwpNoZOrder | SwpNoActivate | SwpShowWindow);

    EXPECT_TRUE(IsChild(pane.Get(), display.Get()));
    EXPECT_TRUE(GetWindowLongW(display.Get(), GWL_STYLE) & WS_VISIBLE);
    RECT placed{};
    GetWindowRect(display.Get(), &placed);
    // GetWindowRect gives screen coordinates. Mapped as two points into the pane's client area, a
    // window that covers it exactly reads 0, 0, right, bottom.
    MapWindowPoints(nullptr, pane.Get(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, expected.right);
    EXPECT_EQ(placed.bottom, expected.bottom);
    EXPECT_TRUE(host.IsWindow(Number(display.Get())));
    EXPECT_FALSE(host.IsWindow(0));
}

// The same index that names the parent of a child window sets the owner of a top-level one, which
// is why this is read back with GW_OWNER.
TEST(WinHost, StoresAnOwnerHandleInATopLevelWindow) {
    win32::WinHost host;
    win32::ScopedWindow owner = MakeWindow(WS_OVERLAPPEDWINDOW, L"owner", 100, 100);
    win32::ScopedWindow owned = MakeWindow(WS_POPUP, L"owned", 50, 50);
    host.SetWindowLongA(Number(owned.Get()), startup::win::GwlHwndParent,
                        static_cast<std::int32_t>(Number(owner.Get())));
    EXPECT_EQ(GetWindow(owned.Get(), GW_OWNER), owner.Get());
}

TEST(WinHost, SaverModeCallsReachTheSystem) {
    using namespace startup::win;
    win32::WinHost host;
    win32::ScopedWindow window = MakeWindow(WS_POPUP, L"show", 100, 100);
    const std::intptr_t w = Number(window.Get());

    // SwpNoMove and SwpNoSize make the four zeros ignored, so only the topmost state changes.
    host.SetWindowPos(w, HwndTopmost, 0, 0, 0, 0, SwpNoMove | SwpNoSize);
    EXPECT_TRUE(GetWindowLongW(window.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    host.SetWindowPos(w, HwndNoTopmost, 0, 0, 0, 0, SwpNoMove | SwpNoSize);
    EXPECT_FALSE(GetWindowLongW(window.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    // ShowCursor returns its display counter after the change: hiding from 0 gives -1, and showing
    // again gives 0, one more. The pair leaves the counter as it was. The fallback of 1000 makes a
    // missing first result fail the comparison.
    const int hidden = host.ShowCursor(false).value_or(1000);
    EXPECT_EQ(host.ShowCursor(true), hidden + 1);

    std::uint32_t previous = 0;
    EXPECT_TRUE(host.SystemParametersInfoA(SpiSetScreenSaverRunning, 1, previous, 0).has_value());
    // The second call takes back the running state that the first one set, so it does not outlast
    // the test.
    previous = 0;
    EXPECT_TRUE(host.SystemParametersInfoA(SpiSetScreenSaverRunning, 0, previous, 0).has_value());
}

TEST(WinHost, FindsTheDisplayPropertiesWindowByItsTitle) {
    win32::WinHost host;
    // Holds only while no other window on the desktop has this title, so the test cannot run
    // beside an open one.
    EXPECT_EQ(host.FindWindowA("Display Properties"), 0);
    win32::ScopedWindow dialog = MakeWindow(WS_OVERLAPPEDWINDOW, L"Display Properties", 100, 100);
    EXPECT_EQ(host.FindWindowA("Display Properties"), Number(dialog.Get()));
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

// ShowMessage does not return until its box is closed, so a second thread has to find the box,
// read it and press OK.
TEST(WinHost, ShowsAMessageBoxWithItsTextAndAnOkButtonOnly) {
    const std::string text = "Password could not be changed \xE2\x80\x94 \xC3\xA9";
    std::wstring seen;
    // Starts as true so that the final check fails if no box was ever seen.
    bool hadCancel = true;
    const DWORD mainThread = GetCurrentThreadId();
    std::thread dismisser([&] {
        for (int i = 0; i < 500; ++i) {  // gives up after about 10 s
            // #32770 is the system's window class for dialogs, message boxes included; the title
            // narrows the search to this program's box.
            HWND box = FindWindowW(L"#32770", L"Lumora");
            if (box) {
                wchar_t buffer[256] = {};
                // 0xFFFF is the control id of a message box's text. Text and buttons are read
                // before IDOK is posted, since the box may be gone straight after.
                GetDlgItemTextW(box, 0xFFFF, buffer, 256);
                seen = buffer;
                hadCancel = GetDlgItem(box, IDCANCEL) != nullptr;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(20);
        }
        // No box found: close whatever the test thread shows, so the test cannot hang.
        EnumThreadWindows(mainThread, [](HWND w, LPARAM) { return PostMessageW(w, WM_CLOSE, 0, 0); }, 0);
    });
    win32::WinHost().ShowMessage(text);
    // Only after the join may seen and hadCancel be read, as the other thread writes them without
    // a lock.
    dismisser.join();
    EXPECT_EQ(win32::Narrow(seen), text);
    EXPECT_FALSE(hadCancel);
}

}  // namespace
