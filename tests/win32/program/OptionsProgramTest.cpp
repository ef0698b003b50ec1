// Lumora's options window as a user meets it: "/c" on a copy of Lumora.scr in a directory
// of its own, its real controls found by name, driven with the mouse and keys, the
// settings file it writes read byte for byte, the preview checked by pixel and the song
// test heard through the player log; then the show that the saved settings start.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Driver.h"
#include "OptionsDriving.h"
#include "OptionsProgram.h"
#include "support/PictureWriter.h"
#include "tests/win32/fixtures/Paths.h"
#include "settings/Settings.h"
#include "toolkit/FileSystem.h"
#include "win32/platform/ControlNames.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/WinFolderLister.h"

using namespace driver;
using namespace optionsdriving;
using namespace optionsprogram;
using namespace std::chrono_literals;
namespace {

constexpr std::uint32_t kRed = 0xE00000, kBlue = 0x2040E0;

// Where the player log says that the song at path was given to the player, from from
// on, and started before the next song was given; npos when it does not.
size_t Played(const std::string& log, const std::string& path, size_t from = 0) {
    const size_t given = log.find("SetFileName ok, state 3: " + path + "\r\n", from);
    if (given == std::string::npos) return given;
    const size_t next = log.find("SetFileName", given + 1);
    const size_t started = log.find("PlayStateChange 3 -> 2", given);
    return started < next ? given : std::string::npos;
}

// What a press of the song player did, as the player log tells it from from on: "stopped"
// or "played" (the song given to the player again), each only when right for the state the
// log named last before it (a song playing or on its way is stopped, any other played);
// "wrong: ..." otherwise, and empty while the log shows neither.
std::string PressOutcome(const std::string& log, size_t from) {
    const size_t stop = log.find("  Stop, state ", from), open = log.find("  SetFileName", from);
    const size_t at = std::min(stop, open);
    if (at == std::string::npos) return "";
    const size_t lineStart = log.rfind('\n', log.rfind('\n', at) - 1);
    const std::string before = log.substr(lineStart + 1, log.rfind('\n', at) - lineStart);
    const size_t arrow = before.rfind("-> "), call = before.rfind("state ");
    const size_t number = arrow == std::string::npos ? call : call == std::string::npos ? arrow : std::max(arrow, call);
    const int state = number == std::string::npos ? -1 : std::atoi(before.c_str() + before.find(' ', number) + 1);
    const bool playing = state == 2 || state == 3;
    if (at == stop) return playing ? "stopped" : "wrong: stopped after " + before;
    return playing ? "wrong: played after " + before : "played";
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 24 || d < -24) return false;
    }
    return true;
}

TEST_F(OptionsProgram, OpensTitledOptionsWithBothTabsTheMenusAndEveryControlInItsPlace) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(WindowText(window), "Options");
    HWND tabs = Control("SSTab1");
        EXPECT_EQ(TabCaption(tabs, 0), "Pictures");
    EXPECT_EQ(TabCaption(tabs, 1), "MP3");

    // Wine keeps a menu's items in the process that made it, so another process can see
    // only that the bar exists; the menus are used through the keyboard below.
    EXPECT_NE(GetMenu(window), nullptr);

    // Every real control of the first page sits where the layout puts it, to a pixel; the
    // second page's controls once it shows.
    auto checkPlaces = [&](const char* page) {
        for (const options::ControlLayout& row : options::kLayout) {
            std::string in = row.In;
            while (!in.empty() && in != page) in = options::FindLayout(in.c_str())->In;
            if (in != page) continue;
            HWND control = FindControl(window, row.Name);
            const bool painted = row.Kind == toolkit::ControlKind::Label || row.Kind == toolkit::ControlKind::Image ||
                                 row.Kind == toolkit::ControlKind::MediaPlayer;
            const bool hidden = std::string(row.Name) == "ModeData(1)" || std::string(row.In) == "ModeData(1)";
            if (painted || hidden) continue;
            ASSERT_NE(control, nullptr) << row.Name;
            const Rect want = LayoutBox(row.Name), got = WindowRect(control);
            const bool dropDown = row.Kind == toolkit::ControlKind::DriveListBox;  // its height is the font's
            EXPECT_LE(std::abs(got.left - want.left), 1) << row.Name << " " << ToString(got) << " " << ToString(want);
            EXPECT_LE(std::abs(got.top - want.top), 1) << row.Name << " " << ToString(got) << " " << ToString(want);
            EXPECT_LE(std::abs(got.right - want.right), 1) << row.Name << " " << ToString(got) << " " << ToString(want);
            if (!dropDown) {
                EXPECT_LE(std::abs(got.bottom - want.bottom), 1)
                    << row.Name << " " << ToString(got) << " " << ToString(want);
            }
        }
    };
    checkPlaces(options::PicturesPage);
    options.ShowTab(1);
    ASSERT_TRUE(options.WaitShown("File3"));
    checkPlaces(options::SongsPage);
    EXPECT_FALSE(IsWindowVisible(Control("File1")));
}

TEST_F(OptionsProgram, ARightButtonReleaseOverTheDirectoryListAddsItInMultiDirectoryMode) {
    ASSERT_TRUE(MakeDirectory(dir.File("Holiday")));
    ASSERT_TRUE(Start({}, dir.Path()));
    ASSERT_TRUE(options.Select("Modes(1)"));
    ASSERT_TRUE(options.WaitShown("Dir2"));
    HWND dir2 = Control("Dir2");
    // Right over the directory shown (the highlighted entry), then over another, highlighted first.
    const int shown = IndexOf(dir2, dir.Path());
    ASSERT_GE(shown, 0) << ::testing::PrintToString(Items(dir2));
    HWND list1 = Control("List1");
    ClickAt(ItemBox(dir2, shown), Button::Right);
    EXPECT_TRUE(WaitUntil([&] { return Items(list1) == Strings{dir.Path()}; }, 10s))
        << ::testing::PrintToString(Items(list1));
    ASSERT_TRUE(options.ClickEntry("Dir2", dir.File("Holiday")));
    ClickAt(ItemBox(dir2, IndexOf(dir2, dir.File("Holiday"))), Button::Right);
    ClickAt(ItemBox(dir2, shown), Button::Left);  // a left release adds nothing
    // A right release after it adds once more: by then the left one has been handled.
    ClickAt(ItemBox(dir2, shown), Button::Right);
    EXPECT_TRUE(WaitUntil([&] { return Items(list1).size() >= 3; }, 10s)) << ::testing::PrintToString(Items(list1));
    EXPECT_EQ(Items(list1), (Strings{dir.Path(), dir.File("Holiday"), dir.Path()}));
}

TEST_F(OptionsProgram, ExitClosesTheWindowAndEndsTheRunWithoutWritingAnything) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(options.Select("Modes(2)"));  // an edit that must not be saved
    ASSERT_TRUE(options.Exit());
    HWND box = program().WaitForMessageBox(10s);  // whether to close without saving it
    ASSERT_NE(box, nullptr) << program().Describe();
    ASSERT_TRUE(AnswerMessageBox(box, IDYES));
    const std::optional<DWORD> code = program().WaitForExit(10s);
    ASSERT_TRUE(code) << program().Describe();
    EXPECT_EQ(*code, 0u);
    EXPECT_EQ(GetFileAttributesW(win32::Widen(Ini()).c_str()), INVALID_FILE_ATTRIBUTES) << "Lumora.ini was written";
}

TEST_F(OptionsProgram, APreparedSettingsFileShowsInTheControlsAndAcceptWritesItBack) {
    const std::string song = fixtures::Path("song1.mp3");
    ASSERT_TRUE(MakeDirectory(dir.File("Pics")));
    const Strings file{"0010", "2", dir.File("Pics\\b.jpg"), dir.File("Pics\\a.jpg"), "1", song, "2500",
                       "False", "True", "False"};
    ASSERT_TRUE(Start(file));
    EXPECT_TRUE(Checked("Modes(2)"));
    EXPECT_FALSE(Checked("Modes(0)"));
    EXPECT_EQ(Items(Control("List1")), (Strings{dir.File("Pics\\b.jpg"), dir.File("Pics\\a.jpg")}));
    EXPECT_EQ(Items(Control("Dir2")).at(0), "C:\\");  // after a complete file
    options.ShowTab(1);
    ASSERT_TRUE(options.WaitShown("List2"));
    EXPECT_EQ(Items(Control("List2")), Strings{song});
    EXPECT_EQ(Items(Control("Dir3")).at(0), "C:\\");

    // The picture types and the duration are held too: Accept writes the same file.
    ASSERT_TRUE(DeleteFileW(win32::Widen(Ini()).c_str()));
    options.ClickControl("Command3");
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines(file));
}

// From no settings file: a folder, two songs and a duration chosen in the window,
// Accept, and the show then started shows those pictures and plays those songs.
TEST_F(OptionsProgram, ANewUsersChoicesAreSavedAsTheFileFormatSaysAndTheShowUsesThem) {
    const std::string pictures = dir.File("Holiday"), music = dir.File("Music");
    ASSERT_TRUE(MakeDirectory(pictures));
    ASSERT_TRUE(MakeDirectory(music));
    ASSERT_TRUE(testsupport::WriteSolid(pictures + "\\beach.jpg", 400, 300, kRed));
    ASSERT_TRUE(testsupport::WriteSolid(pictures + "\\sea.gif", 300, 400, kBlue));
    ASSERT_FALSE(CopyInto(fixtures::Path("song1.mp3"), music).empty());
    ASSERT_FALSE(CopyInto(fixtures::Path("song2.mp3"), music).empty());
    ASSERT_TRUE(Start({}, dir.Path()));

    // The folder: opened in Dir1 with a double-click.
    ASSERT_TRUE(options.ClickEntry("Dir1", pictures, true));
    ASSERT_TRUE(WaitUntil([&] { return Items(Control("File1")) == Strings{"beach.jpg", "sea.gif"}; }, 3s))
        << ::testing::PrintToString(Items(Control("File1")));

    // The duration, typed into its input box.
    ASSERT_TRUE(options.ChooseDuration());
    HWND input = program().WaitForMessageBox(5s);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(WindowText(input), "Change Picture Duration Period");
    ASSERT_TRUE(Activate(input));
    TypeText("1500");
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(input); }, 3s));

    // Two songs, in the order chosen.
    options.ShowTab(1);
    ASSERT_TRUE(options.WaitShown("Dir3"));
    ASSERT_TRUE(options.ClickEntry("Dir3", music, true));
    ASSERT_TRUE(WaitUntil([&] { return Items(Control("File3")).size() == 2; }, 3s));
    ASSERT_TRUE(options.ClickEntry("File3", "song2.mp3", true));
    ASSERT_TRUE(options.ClickEntry("File3", "song1.mp3", true));
    ASSERT_TRUE(WaitUntil([&] { return Items(Control("List2")).size() == 2; }, 3s));

    options.ClickControl("Command3");
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines({"1000", pictures, "2", music + "\\song2.mp3",
                                                    music + "\\song1.mp3", "1500", "True", "True", "True"}));

    // The show: those pictures, those songs.
    const std::string log = dir.File("music.log");
    ScopedEnvironment logging("LUMORA_LOG", log);
    Program show(scr, "/S", prog);
    ASSERT_NE(show.WaitForWindow(15s), nullptr) << show.Describe();
    const Rect s = ScreenRect();
    bool red = false, blue = false;
    WaitUntil(
        [&] {
            const std::uint32_t px = ScreenPixel((s.left + s.right) / 2, (s.top + s.bottom) / 2);
            red = red || Near(px, kRed);
            blue = blue || Near(px, kBlue);
            return red && blue;
        },
        8s);
    EXPECT_TRUE(red) << "beach.jpg was not seen";
    EXPECT_TRUE(blue) << "sea.gif was not seen";
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string text = ReadShared(log);
            const size_t first = Played(text, music + "\\song2.mp3");
            return first != std::string::npos && Played(text, music + "\\song1.mp3", first) != std::string::npos;
        },
        10s))
        << ReadShared(log);
    show.Kill();
}

TEST_F(OptionsProgram, ATypedTextThatIsNoDurationIsRefusedAndCancelKeepsTheDuration) {
    ASSERT_TRUE(Start({"0001", "0", "2500", "True", "True", "True"}));
    ASSERT_TRUE(options.ChooseDuration());
    HWND input = program().WaitForMessageBox(5s);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(Activate(input));
    TypeText("3 seconds");
    PressKey(VK_RETURN);
    // The word on what to type, then the box again.
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            box = program().WaitForMessageBox(0ms);
            return box && box != input && WindowText(box) == "Lumora";
        },
        5s));
    EXPECT_EQ(MessageBoxText(box), "Type the time in milliseconds, such as 5000 for five seconds: a whole number from "
                                   "1 to 2147483647.");
    ASSERT_TRUE(DismissMessageBox(box));
    ASSERT_TRUE(WaitUntil(
        [&] {
            input = program().WaitForMessageBox(0ms);
            return input && WindowText(input) == "Change Picture Duration Period";
        },
        5s));
    ASSERT_TRUE(Activate(input));
    PressKey(VK_ESCAPE);  // Cancel
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(input); }, 3s));

    ASSERT_TRUE(DeleteFileW(win32::Widen(Ini()).c_str()));
    ASSERT_TRUE(options.Accept());
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines({"0001", "0", "2500", "True", "True", "True"}));
}

TEST_F(OptionsProgram, AReadOnlySettingsFileIsReportedAndTheWindowKeepsItsEdits) {
    const Strings old{"0001", "0", "900", "True", "True", "True"};
    ASSERT_TRUE(Start(old));
    ASSERT_TRUE(SetFileAttributesW(win32::Widen(Ini()).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(options.Select("Modes(2)"));
    ASSERT_TRUE(options.Accept());
    HWND box = program().WaitForMessageBox(5s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), "The settings could not be saved in " + Ini() +
                                       ".\n\nThe file is read-only.\n\nYour choices are still in the window: put "
                                       "the cause right and choose Accept again.");
    EXPECT_TRUE(WaitUntil(
        [&] {
            // The failure carries the warning sign.
            for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
                if ((GetWindowLongW(item, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(item)) return true;
            return false;
        },
        2s));
    ASSERT_TRUE(DismissMessageBox(box));
    EXPECT_TRUE(program().Running());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(Checked("Modes(2)"));
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines(old));

    // Writable again: the same Accept saves the edit and closes.
    ASSERT_TRUE(SetFileAttributesW(win32::Widen(Ini()).c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(options.Accept());
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines({"0010", "0", "0", "900", "True", "True", "True"}));
}

TEST_F(OptionsProgram, ThePreviewShowsAPictureFittedIntoItsFrameAtTheRightPlace) {
    // In pixels at 96 DPI the preview box is 153 x 217. A picture 306 x 100 is fitted to
    // 153 x 50 and centred from top to bottom; one of 60 x 40 keeps its size, centred.
    const std::string pics = dir.File("Pics");
    ASSERT_TRUE(MakeDirectory(pics));
    ASSERT_TRUE(testsupport::WriteSolid(pics + "\\wide.jpg", 306, 100, kRed));
    ASSERT_TRUE(testsupport::WriteSolid(pics + "\\small.gif", 60, 40, kBlue));
    ASSERT_TRUE(Start({}, pics));
    const Rect frame = options.Box("Frame2");
    ASSERT_EQ(frame.Width(), 153);
    ASSERT_EQ(frame.Height(), 217);

    struct Case {
        const char* name;
        std::uint32_t rgb;
        Rect at;  // relative to Frame2
    } cases[] = {
        {"wide.jpg", kRed, {0, 83, 153, 133}},
        {"small.gif", kBlue, {46, 88, 106, 128}},  // 46.5 and 88.5: either neighbour
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(options.ClickEntry("File1", c.name)) << c.name;
        const Rect r{frame.left + c.at.left, frame.top + c.at.top, frame.left + c.at.right, frame.top + c.at.bottom};
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        struct Probe {
            int x, y;
            bool inside;
        } probes[] = {{r.left + 1, cy, true},   {r.right - 2, cy, true},  {cx, r.top + 1, true},
                      {cx, r.bottom - 2, true}, {cx, r.top - 2, false},   {cx, r.bottom + 1, false},
                      {r.left - 2, cy, r.left == frame.left}, {r.right + 1, cy, r.right == frame.right}};
        std::string faults;
        const bool placed = WaitUntil(
            [&] {
                const Capture shot(frame);
                faults.clear();
                for (const Probe& p : probes) {
                    if (p.x < frame.left || p.x >= frame.right) continue;  // the frame clips it
                    const std::uint32_t px = shot.Pixel(p.x, p.y);
                    if (Near(px, c.rgb) != p.inside)
                        faults += "(" + std::to_string(p.x - frame.left) + "," + std::to_string(p.y - frame.top) +
                                  ") is " + ColorText(px) + "; ";
                }
                return faults.empty();
            },
            5s);
        EXPECT_TRUE(placed) << c.name << ": " << faults;
    }
}

TEST_F(OptionsProgram, TheSongTestPlaysOnAClickSpaceOrEnterThroughTheWindowsOwnPlayerAndStopsWithIt) {
    const std::string music = dir.File("Music");
    ASSERT_TRUE(MakeDirectory(music));
    ASSERT_FALSE(CopyInto(fixtures::Path("song3.mp3"), music).empty());
    const std::string log = dir.File("music.log");
    ScopedEnvironment logging("LUMORA_LOG", log);
    ASSERT_TRUE(Start({}, music));
    options.ShowTab(1);
    ASSERT_TRUE(options.WaitShown("File3"));
    ASSERT_TRUE(options.ClickEntry("File3", "song3.mp3"));
    // Label3, the click area over the player, 5880,120 in Frame4, 615 x 615 twips.
    const Rect frame4 = options.Box("Frame4");
    ClickAt({frame4.left + 392, frame4.top + 8, frame4.left + 433, frame4.top + 49});
    // How many times the song was given to the player and started.
    auto plays = [&] {
        const std::string text = ReadShared(log), song = music + "\\song3.mp3";
        int n = 0;
        for (size_t at = Played(text, song); at != std::string::npos; at = Played(text, song, at + 1)) ++n;
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return plays() == 1; }, 5s)) << ReadShared(log);
    EXPECT_TRUE(Items(Control("List2")).empty());

    // The player is in the Tab order: from File3, the last, Tab goes round to the tabs,
    // the song list, Clear, then the player, which plays on Space and on Enter.
    ASSERT_TRUE(options.ClickEntry("File3", "song3.mp3"));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(window) == Control("File3"); }, 2s));
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        const HWND before = FocusOf(window);
        Press(VK_TAB);
        WaitUntil([&] { return FocusOf(window) != before; }, 10s);
        order.push_back(win32::ControlWindowName(FocusOf(window)));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"SSTab1", "List2", "Command4", "MediaPlayer1"}));
    // Space and Enter press it: a press while the song plays stops it, any other plays it
    // (the song lasts 2 s, so the log tells which the press met).
    for (const WORD key : {VK_SPACE, VK_RETURN, VK_SPACE}) {
        const size_t from = ReadShared(log).size();
        Press(key);
        std::string outcome;
        EXPECT_TRUE(WaitUntil([&] { return !(outcome = PressOutcome(ReadShared(log), from)).empty(); }, 5s))
            << ReadShared(log);
        EXPECT_EQ(outcome.rfind("wrong", 0), std::string::npos) << outcome;
        // The next press meets what this one led to, not the moment in between.
        EXPECT_TRUE(WaitUntil([&] { return ReadShared(log).find("PlayStateChange", from) != std::string::npos; },
                              5s))
            << ReadShared(log);
    }
    EXPECT_TRUE(Items(Control("List2")).empty());

    ASSERT_TRUE(options.Exit());
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    EXPECT_NE(ReadShared(log).find("Stop, state 0"), std::string::npos) << ReadShared(log);
}

TEST_F(OptionsProgram, ASettingsFileHeldOpenByAnotherProgramIsReportedAndAcceptAsksBeforeReplacingIt) {
    const Strings held{"0001", "1", fixtures::Path("song1.mp3"), "900", "False", "True", "True"};
    ASSERT_TRUE(dir.Ok());
    prog = dir.File("prog");
    ASSERT_TRUE(MakeDirectory(prog));
    scr = CopyInto(LumoraPath(), prog);
    ASSERT_FALSE(scr.empty());
    ASSERT_TRUE(testsupport::WriteBytes(Ini(), Lines(held)));
    {
        // Held open by this process, sharing nothing, while the window opens.
        win32::ScopedFile lock(CreateFileW(win32::Widen(Ini()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(lock);
        options.Launch(scr, prog);
        HWND box = program().WaitForMessageBox(15s);
        ASSERT_NE(box, nullptr) << program().Describe();
        EXPECT_EQ(MessageBoxText(box), "The settings could not be read from " + Ini() + ".\n\n" +
                                           win32::ErrorText(ERROR_SHARING_VIOLATION) +
                                           "\n\nThe window opens with the settings it starts with; Accept asks "
                                           "before it replaces that file.");
        ASSERT_TRUE(DismissMessageBox(box));
    }
    const std::string failure = options.Attach();
    ASSERT_EQ(failure, "");
    window = options.Window();
    EXPECT_TRUE(Checked("Modes(0)"));

    // The other program has let go. No keeps the file and the window.
    const std::string question = Ini() + " could not be read when this window opened, so the settings it holds "
                                         "are not the ones shown here.\n\nReplace them with the settings shown here?";
    ASSERT_TRUE(options.Accept());
    HWND ask = program().WaitForMessageBox(5s);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(MessageBoxText(ask), question);
    ASSERT_TRUE(AnswerMessageBox(ask, IDNO));
    EXPECT_TRUE(program().Running());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines(held));

    // Yes replaces it and closes.
    ASSERT_TRUE(options.Accept());
    ask = program().WaitForMessageBox(5s);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(MessageBoxText(ask), question);
    ASSERT_TRUE(AnswerMessageBox(ask, IDYES));
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines({"1000", "", "0", "1000", "True", "True", "True"}));
}

TEST_F(OptionsProgram, TheTemporaryFileOfAKilledSaveIsGoneAfterTheNextSave) {
    ASSERT_TRUE(Start({"0001", "0", "900", "True", "True", "True"}));
    const std::string temp = Ini() + ".tmp";
    ASSERT_TRUE(testsupport::WriteBytes(temp, "0010\r\n2\r\nC:\\Pics\\a"));  // a save cut off halfway
    ASSERT_TRUE(options.Accept());
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    EXPECT_EQ(GetFileAttributesW(win32::Widen(temp).c_str()), INVALID_FILE_ATTRIBUTES) << "Lumora.ini.tmp is still there";
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines({"0001", "0", "900", "True", "True", "True"}));
}

// The Show menu and the PNG mark, chosen with the keys: Accept writes their choice lines
// after the BMP line, a line of another name kept; the next window takes them up again
// (its file list shows the PNG, and choosing Shuffle once more takes it off).
TEST_F(OptionsProgram, TheShowMenuAndThePngMarkAreSavedAsChoiceLinesAndLoadedAgain) {
    const std::string pics = dir.File("Pics");
    ASSERT_TRUE(MakeDirectory(pics));
    ASSERT_TRUE(testsupport::WriteSolid(pics + "\\a.jpg", 40, 30, kRed));
    ASSERT_TRUE(testsupport::WriteSolid(pics + "\\b.png", 40, 30, kBlue));
    const Strings fixed{"1000", pics, "0", "2500", "True", "True", "True"};
    Strings file = fixed;
    file.push_back("Later=kept");
    ASSERT_TRUE(Start(file));
    EXPECT_TRUE(WaitUntil([&] { return Items(Control("File1")) == Strings{"a.jpg"}; }, 10s))
        << ::testing::PrintToString(Items(Control("File1")));
    ASSERT_TRUE(options.ChooseMenu('S', {'S'}));  // Show > Shuffle
    ASSERT_TRUE(options.ChooseMenu('S', {'B'}));  // Show > Subfolders
    // Options > Picture Types > the fourth mark, PNG.
    ASSERT_TRUE(options.ChooseMenu('O', {VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_TRUE(WaitUntil([&] { return Items(Control("File1")) == Strings{"a.jpg", "b.png"}; }, 3s))
        << ::testing::PrintToString(Items(Control("File1")));
    ASSERT_TRUE(options.Accept());
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    Strings saved = file;
    for (const char* line : {"Shuffle=True", "Subfolders=True", "PNG=True"}) saved.push_back(line);
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines(saved));

    const std::string failure = options.Start(scr, prog);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(WaitUntil([&] { return Items(options.Control("File1")) == Strings{"a.jpg", "b.png"}; }, 10s))
        << ::testing::PrintToString(Items(options.Control("File1")));
    ASSERT_TRUE(options.ChooseMenu('S', {'S'}));  // Shuffle off again
    ASSERT_TRUE(options.Accept());
    ASSERT_TRUE(program().WaitForExit(10s)) << program().Describe();
    saved.erase(std::find(saved.begin(), saved.end(), "Shuffle=True"));
    EXPECT_EQ(testsupport::ReadBytes(Ini()), Lines(saved));
}

// Over a folder of 50 000 files, held in the test's hand (the lister waits for an event
// the test sets): the window paints with Dir1 showing the way down and File1 still empty;
// once the folder may be read the lists show exactly its pictures and its folders.
TEST_F(OptionsProgram, OverAFolderOf50000FilesTheWindowPaintsFirstAndThenItsListsShowTheFolderExactly) {
    const std::string folder = fixtures::Path("photos50000");
    const toolkit::FolderListing listing = win32::WinFileSystem().ListFolder(folder);
    ASSERT_EQ(listing.Files.size(), 50000u) << folder;
    Strings pictures, folders;
    for (const std::string& name : listing.Files)
        if (toolkit::MatchesPatternList(name, settings::PicturePattern)) pictures.push_back(name);
    std::sort(pictures.begin(), pictures.end(), toolkit::NameLess);
    // Dir1: the root, each folder on the way down, then the folder's subfolders.
    Strings wayDown{toolkit::PathRoot(folder)};
    for (size_t at = folder.find('\\', wayDown.front().size()); at != std::string::npos; at = folder.find('\\', at + 1))
        wayDown.push_back(folder.substr(0, at));
    wayDown.push_back(folder);
    for (const toolkit::FolderEntry& sub : listing.Folders) folders.push_back(folder + "\\" + sub.Name);
    std::sort(folders.begin(), folders.end(), toolkit::NameLess);
    Strings dir1 = wayDown;
    dir1.insert(dir1.end(), folders.begin(), folders.end());

    const std::string gateName = "LumoraOptionsTestGate" + std::to_string(GetCurrentProcessId());
    win32::ScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, win32::Widen(gateName).c_str()));
    ASSERT_TRUE(gate);
    ScopedEnvironment held(win32::ListingGateVariable, gateName);
    ASSERT_TRUE(Start({"1000", folder, "0", "1000", "True", "True", "True"}, "", false));

    // Painted while the folder waits: the Accept button is on the screen.
    const Rect accept = options.Box("Command1");
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel((accept.left + accept.right) / 2, accept.top + 2) != 0; }, 5s));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(options.Filling("File1"));
    EXPECT_TRUE(options.Filling("Dir1"));
    EXPECT_TRUE(Items(Control("File1")).empty());
    EXPECT_EQ(Items(Control("Dir1")), wayDown);

    ASSERT_TRUE(SetEvent(gate.Get()));
    ASSERT_TRUE(options.WaitFilled());
    EXPECT_EQ(Items(Control("File1")), pictures);
    EXPECT_EQ(Items(Control("Dir1")), dir1);
    ASSERT_TRUE(options.Exit());
    EXPECT_TRUE(program().WaitForExit(10s)) << program().Describe();
}

}  // namespace
