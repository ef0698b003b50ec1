// The installer as a user runs it, silently (/S), under Wine: it installs every shipped
// file into the user's own programs folder, makes Lumora the screen saver and registers
// its uninstaller, and a first install writes the settings that show the user's Pictures
// folder; the programs run from there; the silent uninstaller leaves nothing of ours and
// leaves another screen saver alone. The tests install where a user's installer
// would, into the test prefix's user folder, and put back the screen-saver value they found.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "Driver.h"
#include "ResourcesCheck.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "win32/platform/Utf8.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumora";
const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
const wchar_t kSaverValue[] = L"SCRNSAVE.EXE";

std::string InstallDir() {
    PWSTR base = nullptr;
    std::string dir;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base)))
        dir = win32::Narrow(base) + "\\Programs\\Lumora";
    CoTaskMemFree(base);
    return dir;
}
std::string Installed(const std::string& name) { return InstallDir() + "\\" + name; }

// The shipped files, relative to the install folder, in Windows form.
std::vector<std::string> ShippedFiles() {
    std::vector<std::string> files;
    std::stringstream list(PACKAGE_FILES);
    for (std::string file; std::getline(list, file, ',');) files.push_back(WindowsPath(file));
    return files;
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Contents(const std::string& path) {
    std::ifstream in(std::filesystem::path(win32::Widen(path)), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(std::filesystem::path(win32::Widen(path)), std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

std::string Upper(const std::string& text) {
    std::wstring wide = win32::Widen(text);
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return win32::Narrow(wide);
}

bool SamePath(const std::string& a, const std::string& b) {
    return CompareStringOrdinal(win32::Widen(a).c_str(), -1, win32::Widen(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::optional<std::string> ReadString(const wchar_t* key, const wchar_t* value) {
    wchar_t text[2048];
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return win32::Narrow(text);
}

std::optional<DWORD> ReadDword(const wchar_t* key, const wchar_t* value) {
    DWORD data = 0, size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

bool KeyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

void SetScreenSaver(const std::optional<std::string>& path) {
    if (!path) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kSaverValue);
        return;
    }
    const std::wstring text = win32::Widen(*path);
    RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kSaverValue, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

class Installer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(InstallDir().empty());
        savedSaver_ = ReadString(kDesktopKey, kSaverValue);
        RemoveInstallation();  // what a run that failed half-way left
    }

    void TearDown() override {
        RemoveInstallation();
        SetScreenSaver(savedSaver_);
    }

    static void RemoveInstallation() {
        testsupport::RemoveTree(InstallDir());
        RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
    }

    static testing::AssertionResult Install() {
        Program setup(LUMORA_SETUP_EXE, "/S");
        if (!setup.Started()) return testing::AssertionFailure() << setup.Describe();
        const auto code = setup.WaitForExit(120s);
        if (code != DWORD{0}) return testing::AssertionFailure() << "setup /S: " << setup.Describe();
        // A positive sign: an installer that did not really run also ends with 0 under Wine.
        if (!Exists(Installed("Uninstall.exe")) || !KeyExists(kUninstallKey))
            return testing::AssertionFailure() << "setup /S ended with 0 but installed no uninstaller";
        return testing::AssertionSuccess();
    }

    // The uninstaller hands its work to a copy of itself in the temporary folder and ends;
    // that copy's last step removes the uninstall key, so the work is done once the key and
    // Uninstall.exe are gone. The first process is kept until then: its job holds the copy.
    static testing::AssertionResult Uninstall(const std::string& arguments = "") {
        Program uninstaller(Installed("Uninstall.exe"), "/S" + arguments);
        if (!uninstaller.Started()) return testing::AssertionFailure() << uninstaller.Describe();
        const bool done = WaitUntil(
            [] { return !KeyExists(kUninstallKey) && !Exists(Installed("Uninstall.exe")); }, 60s);
        if (!done) return testing::AssertionFailure() << "the uninstaller did not finish: " << uninstaller.Describe();
        return testing::AssertionSuccess();
    }

private:
    std::optional<std::string> savedSaver_;
};

}  // namespace

TEST_F(Installer, PutsEveryShippedFileInPlaceMakesLumoraTheSaverAndRegistersItself) {
    ASSERT_TRUE(Install());
    for (const std::string& file : ShippedFiles()) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Exists(Installed(file)));
        EXPECT_TRUE(Contents(Installed(file)) == Contents(WindowsPath(PACKAGE_STAGE) + "\\" + file))
            << "the installed file differs from the staged one";
    }

    const auto saver = ReadString(kDesktopKey, kSaverValue);
    ASSERT_TRUE(saver);
    EXPECT_TRUE(SamePath(*saver, Installed("Lumora.scr"))) << *saver;

    const std::string uninstaller = Installed("Uninstall.exe");
    const struct {
        const wchar_t* name;
        std::string expected;
    } values[] = {
        {L"DisplayName", "Lumora"},
        {L"DisplayVersion", LUMORA_VERSION},
        {L"Publisher", "Lumora"},
        {L"DisplayIcon", Installed("Lumora.scr") + ",0"},
        {L"InstallLocation", InstallDir()},
        {L"UninstallString", "\"" + uninstaller + "\""},
        {L"QuietUninstallString", "\"" + uninstaller + "\" /S"},
    };
    for (const auto& value : values) {
        SCOPED_TRACE(win32::Narrow(value.name));
        const auto text = ReadString(kUninstallKey, value.name);
        ASSERT_TRUE(text);
        EXPECT_TRUE(SamePath(*text, value.expected)) << *text << " (expected " << value.expected << ")";
    }
    // The size in KB: at least what the shipped files take.
    std::size_t bytes = 0;
    for (const std::string& file : ShippedFiles()) bytes += Contents(Installed(file)).size();
    const auto size = ReadDword(kUninstallKey, L"EstimatedSize");
    ASSERT_TRUE(size);
    EXPECT_GE(*size, bytes / 1024);
    EXPECT_LT(*size, 2 * bytes / 1024);

    std::string error;
    const auto version = release::ReadVersion(WindowsPath(LUMORA_SETUP_EXE), error);
    ASSERT_TRUE(version) << error;
    EXPECT_EQ(version->productVersion, LUMORA_VERSION);
    EXPECT_EQ(release::CompareIcon(WindowsPath(LUMORA_SETUP_EXE), WindowsPath(LUMORA_ICON_FILE)), "");
}

TEST_F(Installer, InstalledProgramsRunFromTheirFolderWhichTheUserCanWriteTo) {
    ASSERT_TRUE(Install());

    {
        Program lumora(Installed("Lumora.scr"), "/s", InstallDir());
        ASSERT_TRUE(lumora.Started()) << lumora.Describe();
        HWND window = lumora.WaitForWindow(15s);
        ASSERT_NE(window, nullptr) << "no window: " << lumora.Describe();
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 5s));
        TypeText("k");
        EXPECT_TRUE(lumora.WaitForExit(10s).has_value()) << lumora.Describe();
    }

    {
        // Drowsel finds its pictures beside it: a picture in the middle of the dark blue.
        Program drowsel(Installed("Drowsel\\Drowsel.scr"), "/s", Installed("Drowsel"));
        ASSERT_TRUE(drowsel.Started()) << drowsel.Describe();
        ASSERT_NE(drowsel.WaitForWindow(15s), nullptr) << "no window: " << drowsel.Describe();
        const Rect s = ScreenRect();
        std::uint32_t middle = 0, corner = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                middle = ScreenPixel((s.left + s.right) / 2, (s.top + s.bottom) / 2);
                corner = ScreenPixel(s.left + 5, s.top + 5);
                return corner == 0x000080 && middle != 0x000080;
            },
            5s))
            << "middle " << ColorText(middle) << ", corner " << ColorText(corner);
        int step = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                ++step;
                MoveMouse(s.left + 100 + (step % 2) * 40, s.top + 100 + (step % 3) * 40);
                return !drowsel.Running();
            },
            15s))
            << drowsel.Describe();
    }

    const std::string settings = Installed("Lumora.ini");
    const std::string text = "1000\r\nC:\\Pictures\r\n0\r\n2000\r\nTrue\r\nTrue\r\nTrue\r\n";
    ASSERT_TRUE(WriteText(settings, text));
    EXPECT_EQ(Contents(settings), text);
    EXPECT_TRUE(DeleteFileW(win32::Widen(settings).c_str()));
}

// The user's Pictures folder, as the installer and the system name it.
std::string PicturesFolder() {
    PWSTR path = nullptr;
    std::string dir;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path))) dir = win32::Narrow(path);
    CoTaskMemFree(path);
    return dir;
}

// Points the user's Pictures folder somewhere else for as long as it lives.
class PicturesFolderAt {
public:
    explicit PicturesFolderAt(const std::string& dir) : saved_(ReadString(kShellFolders, kPictures)) {
        Set(dir);
    }
    ~PicturesFolderAt() {
        if (saved_) Set(*saved_);
    }

private:
    static constexpr const wchar_t* kShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* kPictures = L"My Pictures";
    static void Set(const std::string& dir) {
        const std::wstring text = win32::Widen(dir);
        RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, kPictures, REG_EXPAND_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    std::optional<std::string> saved_;
};

// A first install writes the settings a new user starts with: the Pictures folder and
// every folder in it, shuffled, PNG and WebP too, five seconds, no songs; the show they
// give finds a picture two folders down. An uninstaller leaves that file, untouched, no
// more than it leaves the programs, and takes where the show stopped with it.
TEST_F(Installer, AFirstInstallWritesSettingsThatShowTheUsersOwnPictures) {
    testsupport::TempDir pictures("Lumora pictures é");
    ASSERT_TRUE(pictures.Ok());
    const std::string deep = pictures.File("2026\\Holiday");
    ASSERT_TRUE(CreateDirectoryW(win32::Widen(pictures.File("2026")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(win32::Widen(deep).c_str(), nullptr));
    constexpr std::uint32_t kGreen = 0x00C000;
    ASSERT_TRUE(testsupport::WriteSolid(deep + "\\beach.png", 400, 300, kGreen));
    PicturesFolderAt redirected(pictures.Path());
    ASSERT_TRUE(SamePath(PicturesFolder(), pictures.Path())) << PicturesFolder();

    ASSERT_TRUE(Install());
    const std::string expected = "1000\r\n" + pictures.Path() +
                                 "\r\n0\r\n5000\r\nTrue\r\nTrue\r\nTrue\r\n"
                                 "Shuffle=True\r\nSubfolders=True\r\nPNG=True\r\nWebP=True\r\n"
                                 "WholePicture=True\r\nPassOverBroken=True\r\nCaption=NameAndDate\r\nHEIC=True\r\n"
                                 "AVIF=True\r\nOnThisDay=True\r\n";
    EXPECT_EQ(Contents(Installed("Lumora.ini")), expected);  // UTF-8: the folder's é as it is

    {
        Program lumora(Installed("Lumora.scr"), "/s", InstallDir());
        ASSERT_TRUE(lumora.Started()) << lumora.Describe();
        HWND window = lumora.WaitForWindow(15s);
        ASSERT_NE(window, nullptr) << "no window: " << lumora.Describe();
        const Rect s = ScreenRect();
        std::uint32_t middle = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                middle = ScreenPixel((s.left + s.right) / 2, (s.top + s.bottom) / 2);
                return middle == kGreen;
            },
            10s))
            << "the middle of the screen is " << ColorText(middle);
        EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 5s));
        TypeText("k");
        EXPECT_TRUE(lumora.WaitForExit(10s).has_value()) << lumora.Describe();
    }
    EXPECT_TRUE(Exists(Installed("Lumora.state")));
    EXPECT_TRUE(Exists(Installed("Lumora.dates")));  // the caption's date and On This Day read the photo's

    // A second install keeps the settings there are.
    ASSERT_TRUE(WriteText(Installed("Lumora.ini"), "0001\r\n0\r\n900\r\nTrue\r\nTrue\r\nTrue\r\n"));
    ASSERT_TRUE(Install());
    EXPECT_EQ(Contents(Installed("Lumora.ini")), "0001\r\n0\r\n900\r\nTrue\r\nTrue\r\nTrue\r\n");
    ASSERT_TRUE(WriteText(Installed("Lumora.ini"), expected));  // as the first install wrote it, but later
    ASSERT_TRUE(Uninstall());
    EXPECT_TRUE(Exists(Installed("Lumora.ini"))) << "the user's settings went";
    EXPECT_FALSE(Exists(Installed("Lumora.state")));
    EXPECT_FALSE(Exists(Installed("Lumora.dates")));
    ASSERT_TRUE(DeleteFileW(win32::Widen(Installed("Lumora.ini")).c_str()));
    RemoveDirectoryW(win32::Widen(InstallDir()).c_str());

    ASSERT_TRUE(Install());
    ASSERT_TRUE(Uninstall());
    EXPECT_FALSE(Exists(InstallDir())) << "the first install's settings were left";
}

TEST_F(Installer, SilentUninstallLeavesNothingOfOurs) {
    ASSERT_TRUE(Install());
    ASSERT_TRUE(Uninstall());
    EXPECT_FALSE(Exists(InstallDir())) << InstallDir() << " is still there";
    EXPECT_FALSE(KeyExists(kUninstallKey)) << "the uninstall key is still there";
    EXPECT_EQ(ReadString(kDesktopKey, kSaverValue).value_or("(none)"), "(none)");
}

TEST_F(Installer, SilentUninstallKeepsTheUsersSettingsUnlessToldToRemoveThem) {
    const std::string settings = Installed("Lumora.ini");
    const std::string text = "1000\r\nC:\\Pictures\r\n0\r\n2000\r\nTrue\r\nTrue\r\nTrue\r\n";
    ASSERT_TRUE(Install());
    ASSERT_TRUE(WriteText(settings, text));

    ASSERT_TRUE(Uninstall());
    EXPECT_EQ(Contents(settings), text);
    for (const std::string& file : ShippedFiles()) EXPECT_FALSE(Exists(Installed(file))) << file;
    EXPECT_FALSE(Exists(Installed("Drowsel"))) << "the Drowsel folder is still there";

    // Installed again over the kept settings, which stay as they are.
    ASSERT_TRUE(Install());
    EXPECT_EQ(Contents(settings), text);
    ASSERT_TRUE(Uninstall(" /RemoveSettings"));
    EXPECT_FALSE(Exists(InstallDir())) << InstallDir() << " is still there";
}

TEST_F(Installer, UninstallClearsTheScreenSaverOnlyWhenItIsOneOfOurs) {
    const struct {
        const char* what;
        std::string saver;
        bool cleared;
    } cases[] = {
        {"another saver", "C:\\windows\\system32\\other.scr", false},
        {"another saver of the same name", "C:\\Savers\\Lumora.scr", false},
        {"our Lumora, in other letter case", Upper(Installed("Lumora.scr")), true},
        {"our Drowsel", Installed("Drowsel\\Drowsel.scr"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Install());
        SetScreenSaver(c.saver);
        ASSERT_TRUE(Uninstall());
        const auto after = ReadString(kDesktopKey, kSaverValue);
        if (c.cleared) {
            EXPECT_EQ(after.value_or("(none)"), "(none)");
        } else {
            ASSERT_TRUE(after.has_value());
            EXPECT_EQ(*after, c.saver);
        }
    }
}
