// Lumora.scr /S ended as a user ends it: real moves, keys and clicks, and with a password
// in use (Windows 98 for the program, ScreenSaveUsePassword set) the stand-in password.cpl
// in the system directory, answering what the test stores and counting its calls.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Driver.h"
#include "support/PictureWriter.h"
#include "win32/platform/Utf8.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

// Long enough that no picture changes during a test.
constexpr const char* kLongDuration = "600000";
// How long a show is given to react to input that must not end it.
constexpr Millis kSettle = 1000ms;

// Fills dir with two pictures, a Lumora.ini that shows them from dir, and a copy of
// Lumora.scr; scr receives the copy's path.
::testing::AssertionResult PrepareShow(const TempDirectory& dir, const std::string& duration,
                                       std::string& scr) {
    if (!dir.Ok()) return ::testing::AssertionFailure() << "no temporary directory";
    const std::pair<const char*, std::uint32_t> pictures[] = {{"1.jpg", 0x2080C0}, {"2.jpg", 0xC08020}};
    for (const auto& [name, rgb] : pictures)
        if (!testsupport::WriteSolid(dir.File(name), testsupport::PictureType::Jpeg, 64, 48, rgb))
            return ::testing::AssertionFailure() << "cannot write " << dir.File(name);
    const std::string ini = "1000\r\n" + dir.Path() + "\r\n0\r\n" + duration + "\r\nTrue\r\nTrue\r\nFalse\r\n";
    if (!testsupport::WriteBytes(dir.File("Lumora.ini"), ini))
        return ::testing::AssertionFailure() << "cannot write Lumora.ini";
    scr = CopyInto(LumoraPath(), dir.Path());
    if (scr.empty()) return ::testing::AssertionFailure() << "cannot copy " << LumoraPath();
    return ::testing::AssertionSuccess();
}

// Moves the pointer somewhere well inside the screen that is not where it is now (its x
// always changes), so that each call is one real movement. A Shift tap after it, which
// the show ignores, keeps the move from merging with the next one in the show's queue
// however late the show takes them.
void MovePointer() {
    const Rect s = ScreenRect();
    const POINT now = CursorPosition();
    MoveMouse(s.left + 50 + (now.x - s.left + 37) % (s.Width() - 100),
              s.top + 50 + (now.y - s.top + 23) % (s.Height() - 100));
    PressKey(VK_SHIFT);
}

void MovePointer(int times) {
    for (int i = 0; i < times; ++i) MovePointer();
}

bool Topmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// A run of Lumora.scr /S from a directory of its own, in front and taking keys.
class LumoraInput : public ::testing::Test {
protected:
    TempDirectory dir{"lumora-input"};
    std::unique_ptr<Program> program;
    HWND window = nullptr;

    ::testing::AssertionResult Start() {
        std::string scr;
        if (auto prepared = PrepareShow(dir, kLongDuration, scr); !prepared) return prepared;
        program = std::make_unique<Program>(scr, "/S", dir.Path());
        if (!program->Started()) return ::testing::AssertionFailure() << program->Describe();
        window = program->WaitForWindow(15s);
        if (!window) return ::testing::AssertionFailure() << "no window: " << program->Describe();
        if (!Activate(window)) return ::testing::AssertionFailure() << "the show would not take the keys";
        return ::testing::AssertionSuccess();
    }

    // True when the show is still up after the input before has had time to act.
    bool StillRunning() {
        return !WaitUntil([&] { return !program->Running(); }, kSettle);
    }

    // The show must end, and cleanly.
    void ExpectEnds() {
        const auto code = program->WaitForExit(10s);
        ASSERT_TRUE(code.has_value()) << program->Describe();
        EXPECT_EQ(*code, 0u) << program->Describe();
    }
};

TEST_F(LumoraInput, FiveMovesKeepTheShowAndTheSixthEndsIt) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Topmost(window)) << "topmost without a password in use";
    // The move Wine adds as the window appears under the pointer is no movement.
    MovePointer(5);
    ASSERT_TRUE(StillRunning()) << "ended before the sixth move: " << program->Describe();
    MovePointer();
    ExpectEnds();
}

TEST_F(LumoraInput, KeysWithoutACharacterAndAButtonPressKeepTheShowItsReleaseEndsIt) {
    ASSERT_TRUE(Start());
    for (WORD key : {VK_LEFT, VK_DOWN, VK_F5, VK_SHIFT, VK_CONTROL}) PressKey(key);
    MouseDown(Button::Left);
    const bool running = StillRunning();
    MouseUp(Button::Left);  // also on failure: no later test may start with the button down
    ASSERT_TRUE(running) << "a key without a character or a button press ended it: " << program->Describe();
    ExpectEnds();
}

struct EndingInput {
    const char* name;
    int movesBefore;  // real moves sent first, none of which may end the show
    std::function<void()> send;

    friend void PrintTo(const EndingInput& input, std::ostream* out) { *out << input.name; }
};

const EndingInput kEndingInputs[] = {
    {"Letter", 0, [] { TypeText("k"); }},
    {"EnterAfterFiveMoves", 5, [] { PressKey(VK_RETURN); }},
    {"Escape", 0, [] { PressKey(VK_ESCAPE); }},
    {"RightClick", 0, [] { Click(Button::Right); }},
};

class LumoraInputEnds : public LumoraInput, public ::testing::WithParamInterface<EndingInput> {};

TEST_P(LumoraInputEnds, TheShow) {
    ASSERT_TRUE(Start());
    if (GetParam().movesBefore > 0) {
        MovePointer(GetParam().movesBefore);
        ASSERT_TRUE(StillRunning()) << "the moves alone ended it: " << program->Describe();
    }
    GetParam().send();
    ExpectEnds();
}

INSTANTIATE_TEST_SUITE_P(Inputs, LumoraInputEnds, ::testing::ValuesIn(kEndingInputs),
                         [](const ::testing::TestParamInfo<EndingInput>& info) { return info.param.name; });

// --- With a password in use ---------------------------------------------------------

constexpr wchar_t kFixtureKey[] = L"Software\\Lumora\\Tests\\PasswordFixture";

struct KeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Release(HKEY k) { RegCloseKey(k); }
};
using ScopedKey = win32::Scoped<HKEY, KeyTraits>;

// One value under HKEY_CURRENT_USER, put back as it was when the object goes; a key that
// it had to create is removed again.
class RegistryValue {
public:
    RegistryValue(std::wstring keyPath, const wchar_t* name) : path_(std::move(keyPath)), name_(name) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, &key, &disposition) != ERROR_SUCCESS)
            return;
        key_.Reset(key);
        created_ = disposition == REG_CREATED_NEW_KEY;
        DWORD size = 0;
        had_ = RegQueryValueExW(key, name_, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS;
        saved_.resize(size);
        if (had_ && size && RegQueryValueExW(key, name_, nullptr, &type_, saved_.data(), &size) == ERROR_SUCCESS)
            saved_.resize(size);
    }
    ~RegistryValue() {
        if (!key_) return;
        if (had_)
            RegSetValueExW(key_.Get(), name_, 0, type_, saved_.data(), static_cast<DWORD>(saved_.size()));
        else
            RegDeleteValueW(key_.Get(), name_);
        key_.Reset();
        if (created_) RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    }
    RegistryValue(const RegistryValue&) = delete;
    RegistryValue& operator=(const RegistryValue&) = delete;

    bool SetDword(DWORD value) { return Set(REG_DWORD, &value, sizeof value); }
    bool SetText(const std::wstring& text) {
        return Set(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

private:
    bool Set(DWORD type, const void* data, DWORD size) {
        return key_ && RegSetValueExW(key_.Get(), name_, 0, type, static_cast<const BYTE*>(data), size) ==
                           ERROR_SUCCESS;
    }

    std::wstring path_;
    const wchar_t* name_;
    ScopedKey key_;
    bool created_ = false;
    bool had_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> saved_;
};

std::wstring SystemDirectoryFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir) + L"\\" + name;
}

// The stand-in password.cpl in the system directory, taken away again with its record.
class PlantedPasswordCpl {
public:
    PlantedPasswordCpl() : path_(SystemDirectoryFile(L"password.cpl")) { RegDeleteKeyW(HKEY_CURRENT_USER, kFixtureKey); }
    ~PlantedPasswordCpl() {
        DeleteFileW(path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kFixtureKey);
    }
    PlantedPasswordCpl(const PlantedPasswordCpl&) = delete;
    PlantedPasswordCpl& operator=(const PlantedPasswordCpl&) = delete;

    bool Plant() {
#ifdef LUMORA_PASSWORD_FIXTURE
        return CopyFileW(win32::Widen(WindowsPath(LUMORA_PASSWORD_FIXTURE)).c_str(), path_.c_str(), FALSE) &&
               SetAnswer(false);
#else
        return false;  // the build has no stand-in password.cpl
#endif
    }
    static bool SetAnswer(bool right) {
        const DWORD answer = right ? 1 : 0;
        return RegSetKeyValueW(HKEY_CURRENT_USER, kFixtureKey, L"Answer", REG_DWORD, &answer, sizeof answer) ==
               ERROR_SUCCESS;
    }
    // How often the prompt was called, and the window it was last called with.
    static DWORD Calls() {
        DWORD value = 0, size = sizeof value;
        RegGetValueW(HKEY_CURRENT_USER, kFixtureKey, L"Calls", RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }
    static HWND Window() {
        DWORD64 value = 0;
        DWORD size = sizeof value;
        RegGetValueW(HKEY_CURRENT_USER, kFixtureKey, L"Window", RRF_RT_REG_QWORD, nullptr, &value, &size);
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    }

private:
    std::wstring path_;
};

class LumoraPassword : public LumoraInput {
protected:
    void SetUp() override {
        ASSERT_TRUE(version.SetText(L"win98"));
        ASSERT_TRUE(usePassword.SetDword(1));
        ASSERT_TRUE(cpl.Plant()) << "cannot put password.cpl into the system directory";
    }
    // The show goes before the registry values and password.cpl are put back.
    void TearDown() override {
        if (program) program->Kill();
    }

    // Waits until the prompt has been called n times in all.
    bool PromptCalls(DWORD n) {
        return WaitUntil([n] { return PlantedPasswordCpl::Calls() >= n; }, 10s) && PlantedPasswordCpl::Calls() == n;
    }

    RegistryValue version{L"Software\\Wine\\AppDefaults\\Lumora.scr", L"Version"};
    RegistryValue usePassword{L"Control Panel\\Desktop", L"ScreenSaveUsePassword"};
    PlantedPasswordCpl cpl;
};

TEST_F(LumoraPassword, IsTopmostAndEveryEndingInputAsksAWrongAnswerKeepsTheShowARightOneEndsIt) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Topmost(window));

    MovePointer(5);
    ASSERT_TRUE(StillRunning()) << program->Describe();
    EXPECT_EQ(PlantedPasswordCpl::Calls(), 0u) << "asked before the sixth move";

    // Each refused close leaves the show as it was; the count of moves stays above five,
    // so the next move asks again, as do a typed key and a button release.
    const std::pair<const char*, std::function<void()>> asking[] = {
        {"the sixth move", [] { MovePointer(); }},
        {"the next move", [] { MovePointer(); }},
        {"a typed key", [] { TypeText("k"); }},
        {"a button release", [] { Click(Button::Left); }},
    };
    DWORD calls = 0;
    for (const auto& [what, send] : asking) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Activate(window));
        send();
        ASSERT_TRUE(PromptCalls(++calls)) << "prompt calls: " << PlantedPasswordCpl::Calls();
        EXPECT_EQ(PlantedPasswordCpl::Window(), window) << "the prompt is not over the show";
        ASSERT_TRUE(StillRunning()) << "a wrong answer ended it: " << program->Describe();
        EXPECT_TRUE(Topmost(window));
    }

    ASSERT_TRUE(PlantedPasswordCpl::SetAnswer(true));
    MovePointer();
    ExpectEnds();
    EXPECT_EQ(PlantedPasswordCpl::Calls(), calls + 1);
}

TEST_F(LumoraPassword, ALogOffClosesItWithoutThePrompt) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Topmost(window));

    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000,
                                  &answer),
              0)
        << program->Describe();
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the log-off was refused";
    // The window may be gone already; then this reaches nobody.
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
    ExpectEnds();
    EXPECT_EQ(PlantedPasswordCpl::Calls(), 0u);
}

}  // namespace
