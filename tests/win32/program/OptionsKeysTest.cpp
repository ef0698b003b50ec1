// Lumora's options window from the keyboard, by real key presses on the real window:
// Escape, Ctrl+Tab, Enter and Delete on the lists, letters typed in a directory list, the
// drive box's arrow keys; then maximise and restore. (The song-test player's keys are
// tried with the song test.)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "OptionsDriving.h"
#include "OptionsProgram.h"
#include "support/PictureWriter.h"
#include "tests/win32/fixtures/Paths.h"
#include "win32/bindings/DirListBinding.h"
#include "win32/platform/ControlNames.h"
#include "win32/platform/Utf8.h"

using namespace driver;
using namespace optionsdriving;
using namespace optionsprogram;
using namespace std::chrono_literals;

namespace {

LRESULT Selected(HWND list, UINT message = LB_GETCURSEL) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(list, message, 0, 0, SMTO_ABORTIFHUNG, 2000, &result)) return -2;
    return static_cast<LRESULT>(result);
}

class OptionsKeys : public OptionsProgram {
protected:
    // Gives the focus to a list by clicking an entry of it.
    bool FocusEntry(const std::string& list, const std::string& entry) {
        return options.ClickEntry(list, entry) && WaitUntil([&] { return FocusOf(window) == Control(list); }, 2s);
    }
    bool Focused(const std::string& name) {
        return WaitUntil([&] { return FocusOf(window) == options.Control(name); }, 2s);
    }
};

// With an edit not accepted, Escape asks first: No keeps the window, Yes closes it.
TEST_F(OptionsKeys, EscapeClosesTheWindowWithoutSaving) {
    ASSERT_TRUE(Start({}, dir.Path()));
    ASSERT_TRUE(options.Select("Modes(2)"));  // an edit that must not be saved
    for (const int answer : {IDNO, IDYES}) {
        Press(VK_ESCAPE);
        HWND box = program().WaitForMessageBox(10s);
        ASSERT_NE(box, nullptr) << program().Describe();
        EXPECT_NE(MessageBoxText(box).find("without saving"), std::string::npos) << MessageBoxText(box);
        ASSERT_TRUE(AnswerMessageBox(box, answer));
        if (answer == IDNO) {
            ASSERT_TRUE(program().Running());
            ASSERT_TRUE(Activate(window));
        }
    }
    const std::optional<DWORD> code = program().WaitForExit(10s);
    ASSERT_TRUE(code) << program().Describe();
    EXPECT_EQ(*code, 0u);
    EXPECT_EQ(GetFileAttributesW(win32::Widen(Ini()).c_str()), INVALID_FILE_ATTRIBUTES) << "Lumora.ini was written";
}

TEST_F(OptionsKeys, CtrlTabAndCtrlShiftTabSwitchPages) {
    const std::string pictures = dir.File("Pictures");
    ASSERT_TRUE(MakeDirectory(pictures));
    ASSERT_TRUE(testsupport::WriteSolid(pictures + "\\a.jpg", 40, 30, 0x4080C0));
    ASSERT_TRUE(Start({}, pictures));
    ASSERT_TRUE(FocusEntry("File1", "a.jpg"));  // from inside a page
    Press(VK_TAB, {VK_CONTROL});
    ASSERT_TRUE(options.WaitShown("File3"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(Control("File1")); }, 10s));
    EXPECT_TRUE(Focused("SSTab1")) << "the focus stayed on the page that went";
    Press(VK_TAB, {VK_CONTROL});  // round again
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Control("File1")); }, 2s));
    Press(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Control("File3")); }, 2s));
    Press(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Control("File1")); }, 2s));
    EXPECT_TRUE(program().Running());
}

TEST_F(OptionsKeys, EnterOnAFileListAddsAndDeleteRemovesAsTheDoubleClicksDo) {
    const std::string pictures = dir.File("Pictures"), music = dir.File("Music");
    ASSERT_TRUE(MakeDirectory(pictures));
    ASSERT_TRUE(MakeDirectory(music));
    for (const char* name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(testsupport::WriteSolid(pictures + "\\" + name, 40, 30, 0x4080C0));
    ASSERT_FALSE(CopyInto(fixtures::Path("song1.mp3"), music).empty());
    ASSERT_FALSE(CopyInto(fixtures::Path("song2.mp3"), music).empty());
    ASSERT_TRUE(Start({}, dir.Path()));

    // The custom list: Enter on pictures of File2, Delete on the list's entry.
    ASSERT_TRUE(options.Select("Modes(2)"));
    ASSERT_TRUE(options.WaitShown("Dir2"));
    ASSERT_TRUE(options.ClickEntry("Dir2", pictures, true));
    ASSERT_TRUE(WaitUntil([&] { return Items(Control("File2")).size() == 2; }, 3s));
    for (const char* name : {"b.jpg", "a.jpg"}) {
        ASSERT_TRUE(FocusEntry("File2", name));
        Press(VK_RETURN);
    }
    ASSERT_TRUE(WaitUntil([&] { return Items(Control("List1")).size() == 2; }, 2s));
    EXPECT_EQ(Items(Control("List1")), (Strings{pictures + "\\b.jpg", pictures + "\\a.jpg"}));
    ASSERT_TRUE(FocusEntry("List1", pictures + "\\b.jpg"));
    Press(VK_DELETE);
    EXPECT_TRUE(WaitUntil([&] { return Items(Control("List1")) == Strings{pictures + "\\a.jpg"}; }, 2s))
        << ::testing::PrintToString(Items(Control("List1")));

    // Songs: Enter on File3, Delete on List2.
    options.ShowTab(1);
    ASSERT_TRUE(options.WaitShown("Dir3"));
    ASSERT_TRUE(options.ClickEntry("Dir3", music, true));
    ASSERT_TRUE(WaitUntil([&] { return Items(Control("File3")).size() == 2; }, 3s));
    for (const char* name : {"song2.mp3", "song1.mp3"}) {
        ASSERT_TRUE(FocusEntry("File3", name));
        Press(VK_RETURN);
    }
    ASSERT_TRUE(WaitUntil([&] { return Items(Control("List2")).size() == 2; }, 2s));
    ASSERT_TRUE(FocusEntry("List2", music + "\\song1.mp3"));
    Press(VK_DELETE);
    EXPECT_TRUE(WaitUntil([&] { return Items(Control("List2")) == Strings{music + "\\song2.mp3"}; }, 2s))
        << ::testing::PrintToString(Items(Control("List2")));
    EXPECT_TRUE(program().Running());
}

TEST_F(OptionsKeys, LettersTypedInADirectoryListMoveToTheNextFolderStartingWithThem) {
    const std::string fruit = dir.File("Fruit");
    ASSERT_TRUE(MakeDirectory(fruit));
    for (const char* name : {"Apples", "Bananas", "Blueberries", "Cherries"})
        ASSERT_TRUE(MakeDirectory(fruit + "\\" + name));
    ASSERT_TRUE(Start({}, fruit));
    HWND dir1 = Control("Dir1");
    ASSERT_TRUE(FocusEntry("Dir1", fruit));
    const Strings entries = Items(dir1);
    auto highlighted = [&] {
        const LRESULT at = Selected(dir1);
        return at >= 0 && at < static_cast<LRESULT>(entries.size()) ? entries[static_cast<size_t>(at)] : "<none>";
    };
    TypeText("b");
    EXPECT_TRUE(WaitUntil([&] { return highlighted() == fruit + "\\Bananas"; }, 10s)) << highlighted();
    TypeText("b");
    EXPECT_TRUE(WaitUntil([&] { return highlighted() == fruit + "\\Blueberries"; }, 10s)) << highlighted();
    // A pause: a new run of letters. The pause is the behaviour tried, and what counts is
    // the keys' own times, which the system gives them as they are sent (Wine keeps no
    // time a test gives them): however slowly the window takes the keys, these come more
    // than a pause apart and "ch" as one run.
    std::this_thread::sleep_for(Millis(win32::DirListBinding::TypingPauseMs + 50));
    TypeText("ch");
    EXPECT_TRUE(WaitUntil([&] { return highlighted() == fruit + "\\Cherries"; }, 2s)) << highlighted();
    // Moving the highlight opens nothing.
    EXPECT_EQ(Items(dir1), entries);
    // Enter opens the highlighted folder.
    Press(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !Items(dir1).empty() && Items(dir1).back() == fruit + "\\Cherries"; }, 2s));
}

// A drive letter for a folder that is not there: the drive cannot be opened.
class BrokenDrive {
public:
    explicit BrokenDrive(const std::string& target) {
        for (wchar_t letter = L'Q'; letter <= L'Y' && name_.empty(); ++letter) {
            const std::wstring drive{letter, L':'};
            if (GetDriveTypeW((drive + L"\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
            if (DefineDosDeviceW(0, drive.c_str(), win32::Widen(target).c_str())) name_ = drive;
        }
    }
    ~BrokenDrive() {
        if (!name_.empty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, name_.c_str(), nullptr);
    }
    // "q:" as the drive box shows it; empty when none could be made.
    std::string Shown() const {
        return name_.empty() ? std::string() : std::string(1, static_cast<char>(name_[0] - L'A' + L'a')) + ":";
    }
    std::string Root() const { return name_.empty() ? std::string() : win32::Narrow(name_) + "\\"; }

private:
    std::wstring name_;
};

TEST_F(OptionsKeys, ArrowKeysInADriveBoxOnlyMoveTheChoiceUntilItIsMade) {
    BrokenDrive broken(dir.File("gone"));
    ASSERT_FALSE(broken.Shown().empty()) << "no drive letter could be defined";
    ASSERT_TRUE(Start({}, dir.Path()));
    HWND drive1 = Control("Drive1"), dir1 = Control("Dir1");
    const Strings startDirs = Items(dir1);
    // The drive box comes before the directory list in the Tab order.
    ASSERT_TRUE(FocusEntry("Dir1", dir.Path()));
    Press(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(Focused("Drive1"));
    auto shown = [&] {
        wchar_t text[64] = {};
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(drive1, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
        return win32::Narrow(text);
    };
    ASSERT_EQ(shown().substr(0, 2), "c:");
    // Down over every drive, the broken one among them: no message, nothing moves. Each
    // key is seen to move the choice; the box answers the question only once the window
    // has handled the key, and a message the key raised would be up by then.
    auto down = [&] {
        const std::string before = shown();
        Press(VK_DOWN);
        WaitUntil([&] { return shown() != before; }, 10s);
        return shown().substr(0, 2);
    };
    bool passed = false;
    for (int i = 0; i < 8 && !passed; ++i) passed = down() == broken.Shown();
    ASSERT_TRUE(passed) << "the drive box never showed " << broken.Shown();
    EXPECT_EQ(program().WaitForMessageBox(0ms), nullptr) << MessageBoxText(program().WaitForMessageBox(0ms));
    EXPECT_EQ(Items(dir1), startDirs);
    // Enter makes the choice: the drive cannot be opened, the box goes back.
    Press(VK_RETURN);
    HWND box = program().WaitForMessageBox(5s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box).rfind("The drive " + broken.Root() + " cannot be opened.", 0), 0u)
        << MessageBoxText(box);
    ASSERT_TRUE(DismissMessageBox(box));
    EXPECT_TRUE(WaitUntil([&] { return shown().substr(0, 2) == "c:"; }, 2s)) << shown();
    EXPECT_EQ(Items(dir1), startDirs);

    // Passed over and left with Tab: the chosen drive shows again.
    ASSERT_TRUE(Focused("Drive1"));
    ASSERT_NE(down(), "c:");
    Press(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return shown().substr(0, 2) == "c:"; }, 2s)) << shown();
    EXPECT_EQ(Items(dir1), startDirs);

    // Dropped with Alt+Down, moved down to the drive and closed with Enter: chosen.
    Press(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(Focused("Drive1"));
    Press(VK_DOWN, {VK_MENU});
    bool reached = false;
    for (int i = 0; i < 8 && !reached; ++i) reached = down() == broken.Shown();
    ASSERT_TRUE(reached);
    EXPECT_EQ(program().WaitForMessageBox(0ms), nullptr);
    Press(VK_RETURN);
    box = program().WaitForMessageBox(5s);
    ASSERT_NE(box, nullptr) << "closing the dropped list on the drive did not choose it";
    ASSERT_TRUE(DismissMessageBox(box));
    EXPECT_TRUE(program().Running());
}

TEST_F(OptionsKeys, MaximisedTheTitleBarStaysOnTheScreenAndRestoredTheWindowIsCentredAgain) {
    ASSERT_TRUE(Start({}, dir.Path()));
    const Rect normal = WindowRect(window), screen = ScreenRect();
    auto centred = [&](const Rect& r) {
        return std::abs((r.left + r.right) - (screen.left + screen.right)) <= 2 &&
               std::abs((r.top + r.bottom) - (screen.top + screen.bottom)) <= 2;
    };
    EXPECT_TRUE(centred(normal)) << ToString(normal);
    // Alt+Space opens the window menu; x is its Maximize.
    Press(VK_SPACE, {VK_MENU});
    Press('X');
    // Maximised is a state and then a size: both are waited for.
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(window) != FALSE && WindowRect(window).Width() >= screen.Width(); },
                          10s))
        << ToString(WindowRect(window));
    TITLEBARINFO title{};
    title.cbSize = sizeof(title);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return GetTitleBarInfo(window, &title) && title.rcTitleBar.bottom > title.rcTitleBar.top;
        },
        10s));
    const Rect bar{title.rcTitleBar.left, title.rcTitleBar.top, title.rcTitleBar.right, title.rcTitleBar.bottom};
    EXPECT_TRUE(screen.Contains(bar)) << "title bar " << ToString(bar) << " on " << ToString(screen);
    EXPECT_EQ(title.rgstate[5] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN), 0u) << "the close button";
    EXPECT_GE(WindowRect(window).Width(), screen.Width());

    // Restored, it is where it opened: centred.
    Press(VK_SPACE, {VK_MENU});
    Press('R');
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(window) == FALSE; }, 10s));
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(window) == normal; }, 10s)) << ToString(WindowRect(window));
    EXPECT_TRUE(program().Running());
}

}  // namespace
