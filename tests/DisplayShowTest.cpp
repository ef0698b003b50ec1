// The display window's show: the load sequence and its fallback, the tick of every mode,
// the duration's parsing and rounding, and pictures reaching the screen fitted.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeLumora.h"
#include "display/CoverForm.h"

namespace {

// A complete settings file for a mode, with the given mode data, songs and duration.
std::vector<std::string> Ini(const std::string& mode, const std::vector<std::string>& data,
                             const std::vector<std::string>& songs = {}, const std::string& duration = "2000") {
    // The order of lines is the file's format: mode, mode data, song count, songs, duration, then
    // three flags. Ini("0100", {"2", "C:\\A", "C:\\B"}) gives 0100, 2, C:\A, C:\B, 0, 2000, True,
    // True, True. The count of songs is derived here, while a list's own count must come first in
    // data.
    std::vector<std::string> lines{mode};
    lines.insert(lines.end(), data.begin(), data.end());
    lines.push_back(std::to_string(songs.size()));
    lines.insert(lines.end(), songs.begin(), songs.end());
    for (const char* l : {duration.c_str(), "True", "True", "True"}) lines.push_back(l);
    return lines;
}

// The directories exist before any run, because the load already looks for them. Names are stored
// out of order and in mixed case, so the expected captions also prove the sorting and the filter.
struct Show : FakeLumora {
    Show() {
        // Shown as p1.JPG, p2.gif, p3.jpg: the pattern matches whatever the case, and notes.txt
        // and skip.bmp fall outside it.
        files.files["C:\\Pics"] = {"p3.jpg", "p1.JPG", "notes.txt", "p2.gif", "skip.bmp"};
        files.files["C:\\A"] = {"a1.jpg", "a2.jpeg", "a3.Gif"};
        files.files["C:\\B"] = {"b2.jpg", "b1.jpg"};
        files.files["C:\\Work"] = {"w1.jpg", "w2.jpg"};  // the current directory
        files.files["C:\\"] = {"root.jpg"};
        files.files["C:\\One"] = {"only.jpg"};
        // An empty directory is not a missing one. This one keeps the show's mode and interval,
        // while C:\Gone, which is not entered here, makes a single-directory load fall back.
        files.files["C:\\Empty"] = {};
    }
    // The load happens inside Run, so whatever it reads from the fakes, such as extra folders,
    // picture sizes or monitors, has to be set before this call.
    Show& Start(const std::vector<std::string>& ini) {
        Settings(ini);
        Run("/S");
        return *this;
    }
};

std::vector<std::string> Captions(std::initializer_list<const char*> paths) {
    std::vector<std::string> out;
    for (const char* p : paths) out.push_back(Caption(p));
    return out;
}

TEST(DisplayShow, SingleDirectoryShowsTheFirstPictureDuringTheLoad) {
    Show run;
    run.Start(Ini("1000", {"C:\\Pics"}));
    EXPECT_EQ(run.Form().Label1.Caption(), Caption("C:\\Pics\\p1.JPG"));
    // The load has used up p1.JPG, so the first tick gives p2.gif and the third wraps round to
    // p1.JPG.
    EXPECT_EQ(run.Ticks(4), Captions({"C:\\Pics\\p2.gif", "C:\\Pics\\p3.jpg", "C:\\Pics\\p1.JPG", "C:\\Pics\\p2.gif"}));
    // 2000 is Ini's default duration. A load that had fallen back would leave 1000 here.
    EXPECT_EQ(run.Form().Timer1.Interval(), 2000);
}

TEST(DisplayShow, PathsJoinOnTheDirectorysLastCharacter) {
    Show run;
    // The directory already ends in a backslash, so none is added: the path is C:\root.jpg, not
    // C:\\root.jpg.
    run.Start(Ini("1000", {"C:\\"}));
    EXPECT_EQ(run.Form().Label1.Caption(), Caption("C:\\root.jpg"));
}

TEST(DisplayShow, OnePictureIsShownAnewEachTick) {
    Show run;
    run.Start(Ini("1000", {"C:\\One"}));
    // Taken after the load, which reads the picture too, so that the difference below counts the
    // ticks alone.
    const int reads = run.pictures.reads;
    EXPECT_EQ(run.Ticks(2), Captions({"C:\\One\\only.jpg", "C:\\One\\only.jpg"}));
    EXPECT_EQ(run.pictures.reads, reads + 2);
    // With one entry the index wraps from 0 to 0. The picture has to be read again even though the
    // index does not change.
    EXPECT_EQ(run.Form().File1.ListIndex(), 0);
}

TEST(DisplayShow, MultiDirectoryStartsWithTheFirstTick) {
    Show run;
    run.Start(Ini("0100", {"2", "C:\\A", "C:\\B"}));
    EXPECT_EQ(run.Form().Label1.Caption(), "");
    // A directory ends with its first picture shown once more, and the tick after that moves on:
    // a1, a2, a3, a1 are four ticks for C:\A, b1, b2, b1 three for C:\B, and then C:\A starts
    // over.
    EXPECT_EQ(run.Ticks(9), Captions({"C:\\A\\a1.jpg", "C:\\A\\a2.jpeg", "C:\\A\\a3.Gif", "C:\\A\\a1.jpg",
                                      "C:\\B\\b1.jpg", "C:\\B\\b2.jpg", "C:\\B\\b1.jpg", "C:\\A\\a1.jpg",
                                      "C:\\A\\a2.jpeg"}));
}

TEST(DisplayShow, MultiDirectoryMovesPastAMissingDirectory) {
    Show run;
    run.Start(Ini("0100", {"3", "C:\\One", "C:\\Gone", "C:\\B"}));
    // C:\Gone takes up one tick, the third, in which the old caption stays. The fourth tick is
    // already in C:\B.
    EXPECT_EQ(run.Ticks(6), Captions({"C:\\One\\only.jpg", "C:\\One\\only.jpg",
                                      "C:\\One\\only.jpg",  // C:\Gone: nothing new
                                      "C:\\B\\b1.jpg", "C:\\B\\b2.jpg", "C:\\B\\b1.jpg"}));
    // A directory found missing during the ticks does not trigger the load's fallback, so the
    // interval from the file stands.
    EXPECT_EQ(run.Form().Timer1.Interval(), 2000);
}

TEST(DisplayShow, CustomListShowsEntriesAsStored) {
    Show run;
    // Neither entry would pass the folder pattern, and neither is in the fake file system: a
    // custom list is not filtered, checked for existence or joined to a directory.
    run.Start(Ini("0010", {"2", "D:\\x\\e1.bmp", "relative.png"}));
    EXPECT_EQ(run.Form().Label1.Caption(), "");
    EXPECT_EQ(run.Ticks(4), Captions({"D:\\x\\e1.bmp", "relative.png", "D:\\x\\e1.bmp", "relative.png"}));
}

// The image is told the picture the next tick will show, so that it can be decoded
// ahead: every named picture is the one that tick shows, fitted into the window's box.
// Only a change of directory in mode 1 is not known ahead; the load names the first
// picture of a custom list, and a show without ticks names none. The picture after it
// is told too, as far as it is known the same way (never the next directory's), and the
// interval, by which the image reads ahead.
TEST(DisplayShow, TheImageIsToldWhichPictureComesNext) {
    // Both lists hold ticks + 1 entries. Entry 0 is the state after the load, and entry i what is
    // told after tick i, which is the picture of tick i + 1.
    struct Case {
        std::vector<std::string> ini;
        int ticks;
        std::vector<std::string> named;  // after the load, then after each tick ("" none)
        std::vector<std::string> after;  // the pictures after those
    } cases[] = {
        {Ini("1000", {"C:\\Pics"}), 4,
         {"C:\\Pics\\p2.gif", "C:\\Pics\\p3.jpg", "C:\\Pics\\p1.JPG", "C:\\Pics\\p2.gif", "C:\\Pics\\p3.jpg"},
         {"C:\\Pics\\p3.jpg", "C:\\Pics\\p1.JPG", "C:\\Pics\\p2.gif", "C:\\Pics\\p3.jpg", "C:\\Pics\\p1.JPG"}},
        {Ini("1000", {"C:\\One"}), 1, {"C:\\One\\only.jpg", "C:\\One\\only.jpg"},
         {"C:\\One\\only.jpg", "C:\\One\\only.jpg"}},
        {Ini("0010", {"2", "D:\\x\\e1.bmp", "relative.png"}), 3,
         {"D:\\x\\e1.bmp", "relative.png", "D:\\x\\e1.bmp", "relative.png"},
         {"relative.png", "D:\\x\\e1.bmp", "relative.png", "D:\\x\\e1.bmp"}},
        {Ini("0100", {"2", "C:\\A", "C:\\B"}), 6,
         {"", "C:\\A\\a2.jpeg", "C:\\A\\a3.Gif", "C:\\A\\a1.jpg", "", "C:\\B\\b2.jpg", "C:\\B\\b1.jpg"},
         {"", "C:\\A\\a3.Gif", "C:\\A\\a1.jpg", "", "", "C:\\B\\b1.jpg", ""}},
        {Ini("1000", {"C:\\Empty"}), 1, {"", ""}, {"", ""}},
        {Ini("0001", {}), 1, {"", ""}, {"", ""}},
        {Ini("1000", {"C:\\Pics"}, {}, "0"), 1, {"", ""}, {"", ""}},
    };
    for (const Case& c : cases) {
        // Entry 1 exists in every case: with no mode data it is the song count, here 0.
        SCOPED_TRACE(c.ini[0] + " " + c.ini[1]);
        Show run;
        run.Start(c.ini);
        display::MainForm& form = run.Form();
        std::vector<std::string> named{form.Image1.NextPicturePath()};
        std::vector<std::string> after{form.Image1.PictureAfterNextPath()};
        for (int i = 0; i < c.ticks; ++i) {
            // Read before the tick, since the tick replaces the told picture with the one after
            // it.
            const std::string expected = named.back();
            const std::vector<std::string> shown = run.Ticks(1);
            // An empty name promises nothing, so the tick may still show a picture: in mode 0100
            // the fifth tick shows b1.jpg with no name told before it.
            if (!expected.empty()) {
                EXPECT_EQ(shown.front(), Caption(expected)) << "tick " << i;
            }
            // In the 0100 case tick 3 shows a3.Gif and tells a1.jpg with nothing after it. Tick 4
            // shows a1.jpg and tells nothing, because C:\B comes next.
            named.push_back(form.Image1.NextPicturePath());
            after.push_back(form.Image1.PictureAfterNextPath());
        }
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(form.Image1.NextBoxWidth(), form.Width());
        EXPECT_EQ(form.Image1.NextBoxHeight(), form.Height());
        // This holds for the case with duration 0 as well, where the interval told is 0.
        EXPECT_EQ(form.Image1.ShowInterval(), static_cast<double>(form.Timer1.Interval()));
    }
}

TEST(DisplayShow, CompleteDriveShowsNothingButPlaysTheSongs) {
    Show run;
    run.Start(Ini("0001", {}, {"C:\\s1.mp3"}));
    EXPECT_EQ(run.Ticks(3), (Log{"", "", ""}));
    EXPECT_EQ(run.pictures.reads, 0);
    // Opened once over the load and three ticks: a tick of the pictures does not restart the song.
    EXPECT_EQ(run.player.Opened(), Log{"C:\\s1.mp3"});
}

TEST(DisplayShow, EmptyListsShowNothingAndTheShowGoesOn) {
    // The lists are empty in different ways: a folder without pictures, a count of 0 in either
    // list mode, and a list whose one directory has no pictures.
    const std::vector<std::string> inis[] = {Ini("1000", {"C:\\Empty"}), Ini("0100", {"0"}), Ini("0010", {"0"}),
                                             Ini("0100", {"1", "C:\\Empty"})};
    for (const auto& ini : inis) {
        SCOPED_TRACE(ini[0]);
        Show run;
        run.Start(ini);
        EXPECT_EQ(run.Ticks(3), (Log{"", "", ""}));
        EXPECT_EQ(run.Form().Timer1.Interval(), 2000);  // no fallback
        EXPECT_TRUE(run.Form().Timer1.Running());
        EXPECT_EQ(run.pictures.reads, 0);
    }
}

TEST(DisplayShow, LoadFallbacks) {
    struct {
        const char* what;
        std::vector<std::string> ini;  // empty: no settings file
        // The place of the 1 in the mode line, counted from 0: 1000 is 0, 0100 is 1, 0010 is 2.
        int showMode;
        // Entries read before a failure stay in the list even when the mode falls back: the custom
        // list that announces 2 entries and holds one ends in mode 0 with C:\e1.jpg still in it.
        Log playList;
        // Whether songs play depends on where the load failed. A bad interval comes after the
        // songs were read, so they play; a file cut short before its duration stays silent.
        bool music;
        Log captions;  // after the load, then two ticks
        bool unreadable = false;  // the file is there but cannot be read
    } cases[] = {
        {"no settings file", {}, 0, {}, false, {"", "C:\\Work\\w1.jpg", "C:\\Work\\w2.jpg"}},
        {"cut short after a whole multi-directory list",
         {"0100", "1", "C:\\B", "1", "C:\\s1.mp3"}, 1, {"C:\\B"}, false,
         {"", "C:\\B\\b1.jpg", "C:\\B\\b2.jpg"}},
        {"custom list cut short", {"0010", "2", "C:\\e1.jpg"}, 0, {"C:\\e1.jpg"}, false,
         {"", "C:\\Work\\w1.jpg", "C:\\Work\\w2.jpg"}},
        {"picture directory missing", Ini("1000", {"C:\\Gone"}, {"C:\\s1.mp3"}), 0, {}, false,
         {"", "C:\\Work\\w1.jpg", "C:\\Work\\w2.jpg"}},
        {"no directory chosen", Ini("1000", {""}), 0, {}, false, {"", "C:\\Work\\w1.jpg", "C:\\Work\\w2.jpg"}},
        {"interval too large", Ini("0010", {"1", "C:\\e1.jpg"}, {"C:\\s1.mp3"}, "2147483648"), 2, {"C:\\e1.jpg"},
         true, {"", "C:\\e1.jpg", "C:\\e1.jpg"}},
        {"negative interval", Ini("0010", {"1", "C:\\e1.jpg"}, {}, "-5"), 2, {"C:\\e1.jpg"}, false,
         {"", "C:\\e1.jpg", "C:\\e1.jpg"}},
        {"a settings file that is there but cannot be read: as none, silently",
         Ini("0010", {"1", "C:\\e1.jpg"}, {"C:\\s1.mp3"}), 0, {}, false,
         {"", "C:\\Work\\w1.jpg", "C:\\Work\\w2.jpg"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show run;
        if (!c.ini.empty()) run.Settings(c.ini);
        if (c.unreadable) run.storage.unreadable[FakeLumora::IniPath] = "Access is denied.";
        run.Run("/S");
        auto& form = run.Form();
        EXPECT_TRUE(run.dialogs.messages.empty());
        // The fallback interval. The 2000 that Ini writes by default must not survive, even where
        // the mode and list do.
        EXPECT_EQ(form.Timer1.Interval(), 1000);
        EXPECT_TRUE(form.Timer1.Enabled());
        EXPECT_EQ(static_cast<int>(form.ShowMode), c.showMode);
        EXPECT_EQ(form.PlayList.Items(), c.playList);
        EXPECT_EQ(!run.player.calls.empty(), c.music);
        Log captions{form.Label1.Caption()};
        for (const auto& t : run.Ticks(2)) captions.push_back(t);
        // The first entry is the label's raw text, empty because no picture is shown yet. The
        // later ones are paths and go through Caption.
        Log expected{c.captions[0]};
        for (size_t i = 1; i < c.captions.size(); ++i) expected.push_back(Caption(c.captions[i]));
        EXPECT_EQ(captions, expected);
    }
}

TEST(DisplayShow, ALongListCostsTheWindowNothingWhileItLoads) {
    // The lists are hidden: filling them must not ask the real window to draw again once
    // per entry (each request is a round trip to the window system).
    Show run;
    std::vector<std::string> data{"50000"};
    for (int i = 0; i < 50000; ++i) data.push_back("C:\\e" + std::to_string(i) + ".jpg");
    std::vector<std::string> songs(2000, "C:\\s.mp3");
    run.Start(Ini("0010", data, songs));
    // The counts guard the check on redraws: without them, lists that were never filled would pass
    // it too.
    EXPECT_EQ(run.Form().PlayList.ListCount(), 50000);
    EXPECT_EQ(run.Form().MP3Playlist.ListCount(), 2000);
    EXPECT_EQ(run.windows.peer.redraws, 0);
}

TEST(DisplayShow, DurationParsingAndRounding) {
    // Reading stops at the first character that does not belong to a number, so 1,500 gives 1 and
    // abc gives 0. The text kept is normalized, as 02.50 becomes 2.5, but not rounded.
    struct {
        const char* line;
        const char* duration;
        // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0. The range is
        // judged after rounding, so -0.4 becomes a valid 0 while -5 falls back.
        std::int64_t interval;  // 1000 with the fallback
    } cases[] = {
        {"1500", "1500", 1500},       {"1500 ms", "1500", 1500},  {"01500", "1500", 1500},
        {"2.5", "2.5", 2},            {"3.5", "3.5", 4},          {"2.51", "2.51", 3},
        {"0.5", "0.5", 0},            {"1.5", "1.5", 2},          {"02.50", "2.5", 2},
        {".5", "0.5", 0},             {"7.", "7", 7},             {"+7", "7", 7},
        {"0", "0", 0},                {"", "0", 0},               {"abc", "0", 0},
        {"1,500", "1", 1},            {"2147483647", "2147483647", 2147483647},
        {"2147483647.5", "2147483647.5", 1000},  // rounds to 2147483648: does not fit
        {"2147483648", "2147483648", 1000},
        {"99999999999999999999", "99999999999999999999", 1000},
        {"-5", "-5", 1000},           {"-0.4", "-0.4", 0},        {"-0", "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Show run;
        // Mode 0001 needs no pictures, so nothing but the duration line can cause a fallback here.
        run.Start(Ini("0001", {}, {}, c.line));
        EXPECT_EQ(run.Form().Duration, c.duration);
        EXPECT_EQ(run.Form().Timer1.Interval(), c.interval);
        EXPECT_TRUE(run.Form().Timer1.Enabled());
    }
}

TEST(DisplayShow, ZeroIntervalKeepsTheFirstPicture) {
    Show run;
    run.Start(Ini("1000", {"C:\\Pics"}, {}, "0"));
    // A timer with interval 0 stays enabled but does not run, so the picture from the load remains
    // and the captions below repeat it.
    EXPECT_FALSE(run.Form().Timer1.Running());
    EXPECT_EQ(run.Ticks(2), Captions({"C:\\Pics\\p1.JPG", "C:\\Pics\\p1.JPG"}));
}

TEST(DisplayShow, PicturesAreFittedToTheWindowAtEachFit) {
    Show run;
    run.files.files["C:\\Fit"] = {"a.jpg", "b.jpg"};
    run.pictures.sizes = {{"C:\\Fit\\a.jpg", {1000, 900}}, {"C:\\Fit\\b.jpg", {1000, 900}}};
    run.Start(Ini("1000", {"C:\\Fit"}));
    const auto& image = run.Form().Image1;
    EXPECT_TRUE(image.Visible());
    EXPECT_TRUE(image.Stretch());
    // The width decides the scale: 800 / 1000 is 0.8, so 900 becomes 720. That is taller than the
    // window, and a top of -60 centres it in a height of 600, with 60 cut off at both ends.
    EXPECT_EQ((std::vector<float>{image.Left(), image.Top(), image.Width(), image.Height()}),
              (std::vector<float>{0, -60, 800, 720}));

    // Changed after the load, so the next tick has to measure the window anew instead of keeping
    // the first box.
    run.windows.peer.width = 2000;  // the window now has its final size
    run.windows.peer.height = 1000;
    run.Ticks(1);
    EXPECT_FALSE(image.Stretch());
    // The picture now fits and is not enlarged, only centred: (2000 - 1000) / 2 is 500 and (1000 -
    // 900) / 2 is 50.
    EXPECT_EQ((std::vector<float>{image.Left(), image.Top(), image.Width(), image.Height()}),
              (std::vector<float>{500, 50, 1000, 900}));
}

TEST(DisplayShow, APictureThatCannotBeLoadedLeavesOnlyTheCaption) {
    Show run;
    run.files.files["C:\\Bad"] = {"bad.jpg", "good.jpg"};
    // The size of every path without an entry in sizes. Zero by zero makes bad.jpg a picture that
    // cannot be loaded, while good.jpg has its own entry.
    run.pictures.otherSize = {0, 0};
    run.pictures.sizes = {{"C:\\Bad\\good.jpg", {10, 10}}};
    run.Start(Ini("1000", {"C:\\Bad"}));
    const auto& form = run.Form();
    EXPECT_FALSE(form.Image1.Visible());
    EXPECT_FALSE(form.Image1.HasPicture());
    EXPECT_EQ(form.Label1.Caption(), Caption("C:\\Bad\\bad.jpg"));
    run.Ticks(1);
    // The failure hides the image for its own turn only; the next picture that loads has to make
    // it visible again.
    EXPECT_TRUE(form.Image1.Visible());
    EXPECT_EQ(form.Label1.Caption(), Caption("C:\\Bad\\good.jpg"));
}

TEST(DisplayShow, OnlyTheAttributesOfAPlaceholderMarkAFileAsOnlyInTheCloud) {
    using namespace toolkit::FileAttribute;
    // One of the three placeholder bits is enough, whatever other bits are set beside it. The bits
    // of the first rows do not count, alone or together.
    const struct {
        std::uint32_t attributes;
        bool cloud;
    } cases[] = {
        {0, false}, {0x1 | Hidden | 0x4 | 0x20, false},  // read-only, hidden, system, archive
        {0x400, false}, {0x80000, false},                 // a reparse point; pinned (kept on the disk)
        {Offline, true}, {RecallOnOpen, true}, {RecallOnDataAccess, true},
        {RecallOnDataAccess | 0x400 | 0x100000, true},  // a cloud drive's file: reparse point, unpinned
    };
    for (const auto& c : cases) EXPECT_EQ(toolkit::OnlyInCloud(c.attributes), c.cloud) << std::hex << c.attributes;
}

// A picture whose file is only a cloud drive's placeholder is never read, shown nor
// prepared: it is passed over as one that cannot be loaded, its caption on black, in every
// mode and on every monitor; reading it would download it.
TEST(DisplayShow, APictureOnlyInTheCloudIsPassedOverUnread) {
    using toolkit::FileAttribute::Offline;
    using toolkit::FileAttribute::RecallOnDataAccess;
    using toolkit::FileAttribute::RecallOnOpen;
    const std::string cloud = "C:\\Cloud\\c.jpg";
    struct Case {
        const char* name;
        std::vector<std::string> ini;
        std::uint32_t attributes;
        int monitors;
        // Lines of the form Key=Value, appended after the complete settings. The check at the end
        // looks at the last one, so PassOverBroken has to stay last in its row.
        std::vector<std::string> choices;
    } cases[] = {
        {"custom list", Ini("0010", {"3", "C:\\Cloud\\a.jpg", cloud, "C:\\Cloud\\b.jpg"}), RecallOnDataAccess, 1, {}},
        {"one folder", Ini("1000", {"C:\\Cloud"}), RecallOnOpen, 1, {}},
        {"one folder, shuffled, on two monitors", Ini("1000", {"C:\\Cloud"}), Offline, 2,
         {"Shuffle=True", "EveryMonitor=True"}},
        // Portraits in pairs read their sizes first; a broken picture gives its turn away.
        {"custom list, portraits side by side, broken pictures passed over",
         Ini("0010", {"3", "C:\\Cloud\\a.jpg", cloud, "C:\\Cloud\\b.jpg"}), RecallOnDataAccess, 1,
         {"PortraitPairs=True", "PassOverBroken=True"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show run;
        run.files.files["C:\\Cloud"] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
        // The extra archive bit makes the attributes a mixture, so a comparison for equality with
        // one flag would miss the placeholder.
        run.files.attributes[cloud] = c.attributes | 0x20;
        FakeImageBinding image;
        // Set before Start, because the window is created during the run. Only the main form's
        // image is attached; the covers are looked at directly below.
        run.windows.bind = [&](toolkit::Form& form) {
            if (auto* show = dynamic_cast<display::MainForm*>(&form)) image.Attach(show->Image1, run.pictures);
        };
        std::vector<std::string> ini = c.ini;
        ini.insert(ini.end(), c.choices.begin(), c.choices.end());
        if (c.monitors == 2) run.windows.monitors = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 800, 600}, false}};
        // A portrait size for every path, the placeholder included. It would load if it were read,
        // so its failure can only come from its attributes, and the pairing case has portraits to
        // pair.
        run.pictures.otherSize = {60, 100};
        run.Start(ini);
        display::MainForm& form = run.Form();
        std::vector<std::string> captions{form.Label1.Caption()}, failures;
        // Called after the load and after each tick, since the pictures told ahead and a cover's
        // failure are replaced as the show goes on. Captions and failures are collected over the
        // whole run.
        auto look = [&] {
            EXPECT_NE(form.Image1.NextPicturePath(), cloud);
            for (const auto& cover : run.saver.Covers()) {
                // A cover may have no image, and then it has nothing to check.
                if (!cover->Image1) continue;
                EXPECT_NE(cover->Image1->NextPicturePath(), cloud);
                captions.push_back(cover->Label1->Caption());
                if (!cover->Image1->FailedPath().empty())
                    failures.push_back(cover->Image1->FailedPath() + " (" + cover->Image1->Failure() + ")");
            }
        };
        look();
        // Eight ticks go twice through the folder of four and further through the list of three,
        // so the placeholder's turn does come.
        for (int i = 0; i < 8; ++i) {
            image.Arrive();
            captions.push_back(run.Ticks(1).front());
            look();
        }
        // Passed over, its caption is not left on the screen; otherwise it names it on black.
        const bool passedOver = !c.choices.empty() && c.choices.back() == "PassOverBroken=True";
        EXPECT_EQ(std::find(captions.begin(), captions.end(), Caption(cloud)) != captions.end(), !passedOver);
        // The main image's failures come from the binding and the covers' from look. Both have the
        // form path (reason), so one search finds either.
        failures.insert(failures.end(), image.failed.begin(), image.failed.end());
        EXPECT_NE(std::find(failures.begin(), failures.end(), cloud + " (only in the cloud)"), failures.end());
        EXPECT_EQ(std::count(run.pictures.readPaths.begin(), run.pictures.readPaths.end(), cloud), 0);
        // Without this the checks above on unread files would also hold for a show that read
        // nothing.
        EXPECT_GT(run.pictures.reads, 4);  // the others were read
    }
}

TEST(DisplayShow, FileListFollowsTheCurrentDirectoryAtCreation) {
    Show run;
    run.Run("/S");
    // Run without any settings file: the list starts in the current directory, which is why the
    // load's fallbacks show the pictures of C:\Work.
    EXPECT_EQ(run.Form().File1.Path(), "C:\\Work");
    EXPECT_EQ(run.Form().File1.Pattern(), "*.jpg;*.gif;*.jpeg");
}

}  // namespace
