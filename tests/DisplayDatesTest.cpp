// The show's dates over the fakes, run after run with the files, the settings storage and
// what each file holds carried over: the index kept up to date (new, changed and removed
// pictures, a damaged index), the caption of the name and date, By Date Taken across
// subfolders with undated pictures and as the dates come in, and On This Day on a clock
// the test sets (29 February among its days).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FakeLumora.h"
#include "FakeTimers.h"
#include "display/CoverForm.h"
#include "display/DateKeeper.h"

namespace {

using Strings = std::vector<std::string>;
using File = FakeDates::File;

Strings operator+(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr const char* kIndexPath = "C:\\Saver\\Lumora.dates";

// A complete settings file of one folder, no songs, 1000 ms, then later lines.
Strings Ini(const std::string& dir, const Strings& later) {
    Strings lines{"1000", dir, "0", "1000", "True", "True", "True"};
    lines.insert(lines.end(), later.begin(), later.end());
    return lines;
}

struct Library {
    FakeFileSystem files;
    std::map<std::string, std::string> stored;  // the settings storage's files
    std::map<std::string, File> disk;           // what each file holds
    display::CalendarDay today{2025, 6, 15};
    std::vector<std::string> read;  // the files whose dates the last run read

    // A file in the file system and on the disk.
    void Put(const std::string& dir, const std::string& name, const File& file) {
        Strings& names = files.files[dir];
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        disk[dir + "\\" + name] = file;
    }
    void Remove(const std::string& dir, const std::string& name) {
        Strings& names = files.files[dir];
        names.erase(std::remove(names.begin(), names.end(), name), names.end());
        disk.erase(dir + "\\" + name);
    }
    void Sub(const std::string& dir, const std::string& sub) { files.dirs[dir].push_back(sub); }

    // Runs a show: its load, the reader's answers and the keeper's steps until nothing is
    // left to do, then ticks (each answered before the next), then its end. The captions,
    // one after the load and one a tick.
    Strings Run(const Strings& ini, int ticks, const std::string& arguments = "/S", bool answer = true) {
        FakeLumora run;
        run.files = files;
        run.storage.files = stored;
        run.dates.disk = disk;
        run.dates.today = today;
        run.host.windows.insert(9);
        run.Settings(ini);
        run.Run(arguments);
        display::MainForm& form = run.Form();
        if (answer) run.dates.GiveIndex();  // which the reader reads first
        auto settle = [&] {
            for (int i = 0; i < 100000 && answer; ++i) {
                run.dates.AnswerAll();
                if (!form.DateSteps.Enabled()) break;
                form.DateSteps.Tick();
            }
        };
        Strings captions{form.Label1.Caption()};
        settle();
        for (int i = 0; i < ticks; ++i) {
            form.Timer1.Tick();
            settle();
            captions.push_back(form.Label1.Caption());
        }
        form.EndShow();
        EXPECT_TRUE(form.Unloaded());
        EXPECT_EQ(run.dates.reader, nullptr) << "the reader outlived the show";
        stored = run.storage.files;
        read = run.dates.read;
        return captions;
    }

    std::optional<settings::DateIndex> Index() const {
        const auto it = stored.find(kIndexPath);
        if (it == stored.end()) return std::nullopt;
        return settings::ReadDateIndex(it->second);
    }
};

File Dated(int y, int m, int d, std::uint64_t writeTime = 1) { return File{100, writeTime, TakenOn(y, m, d), false}; }
File Undated(std::uint64_t writeTime = 1) { return File{100, writeTime, std::nullopt, false}; }

// The index is filled once; later shows read only what is new or changed, forget what is
// gone, and a damaged index is a fresh one.
TEST(DisplayDates, TheIndexReadsOnlyWhatIsNewOrChangedForgetsWhatIsGoneAndADamagedOneStartsAfresh) {
    Library lib;
    lib.Put("C:\\P", "a.jpg", Dated(2001, 5, 6));
    lib.Put("C:\\P", "b.jpg", Dated(2002, 5, 6));
    lib.Sub("C:\\P", "sub");
    lib.Put("C:\\P\\sub", "c.jpg", Undated());
    const Strings ini = Ini("C:\\P", {"ByDate=True", "Subfolders=True"});

    lib.Run(ini, 0);
    std::sort(lib.read.begin(), lib.read.end());
    EXPECT_EQ(lib.read, (Strings{"C:\\P\\a.jpg", "C:\\P\\b.jpg", "C:\\P\\sub\\c.jpg"}));
    std::optional<settings::DateIndex> index = lib.Index();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->Pictures(), 3u);

    // b rewritten with another date, c gone, d new.
    lib.Put("C:\\P", "b.jpg", Dated(2003, 1, 1, 2));
    lib.Remove("C:\\P\\sub", "c.jpg");
    lib.Put("C:\\P\\sub", "d.jpg", Dated(1999, 1, 1));
    lib.Run(ini, 0);
    std::sort(lib.read.begin(), lib.read.end());
    EXPECT_EQ(lib.read, (Strings{"C:\\P\\b.jpg", "C:\\P\\sub\\d.jpg"}));
    index = lib.Index();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->Pictures(), 3u);
    EXPECT_EQ(index->All().at("C:\\P\\").at("b.jpg"), (settings::DatedFile{100, 2, TakenOn(2003, 1, 1)}));
    EXPECT_EQ(index->All().at("C:\\P\\sub\\").count("c.jpg"), 0u);
    EXPECT_EQ(index->All().at("C:\\P\\sub\\").at("d.jpg").Date, TakenOn(1999, 1, 1));

    // Nothing new: nothing read, and the index file stays as it was.
    const std::string before = lib.stored[kIndexPath];
    lib.Run(ini, 0);
    EXPECT_TRUE(lib.read.empty()) << ::testing::PrintToString(lib.read);
    EXPECT_EQ(lib.stored[kIndexPath], before);

    // A damaged index: every date is read again, and the index written whole.
    lib.stored[kIndexPath] = before.substr(0, before.size() / 2);
    lib.Run(ini, 0);
    EXPECT_EQ(lib.read.size(), 3u);
    EXPECT_EQ(lib.stored[kIndexPath], before);
}

// The preview reads the dates it needs but leaves the index file as it is.
TEST(DisplayDates, ThePreviewLeavesTheIndexFileAsItIs) {
    Library lib;
    lib.Put("C:\\P", "a.jpg", Dated(2001, 5, 6));
    lib.Run(Ini("C:\\P", {"ByDate=True"}), 0, "/p 9");
    EXPECT_EQ(lib.read, (Strings{"C:\\P\\a.jpg"}));
    EXPECT_FALSE(lib.Index());
}

// Oldest first across the folder and its subfolders, the undated ones after the dated, by
// folder and name; a round over, the oldest again.
TEST(DisplayDates, ByDateTakenGoesOldestFirstAcrossSubfoldersWithTheUndatedAfterByName) {
    Library lib;
    lib.Put("C:\\P", "new.jpg", Dated(2020, 1, 1));
    lib.Put("C:\\P", "zz.jpg", Undated());
    lib.Put("C:\\P", "aa.jpg", Undated());
    lib.Sub("C:\\P", "trip");
    lib.Put("C:\\P\\trip", "old.jpg", Dated(1998, 7, 1));
    lib.Put("C:\\P\\trip", "mid.jpg", Dated(2010, 3, 3));
    lib.Put("C:\\P\\trip", "b.jpg", Undated());
    const Strings ini = Ini("C:\\P", {"ByDate=True", "Subfolders=True", "Caption=Name"});
    // Every date known before the first picture: a second show, over the index.
    lib.Run(ini, 0);
    const Strings captions = lib.Run(ini, 7);
    EXPECT_EQ(captions, (Strings{"old.jpg", "mid.jpg", "new.jpg", "aa.jpg", "zz.jpg", "b.jpg", "old.jpg", "mid.jpg"}));

    // With Shuffle, Shuffle wins: every picture once in a round, in whatever order.
    Strings shuffled = lib.Run(Ini("C:\\P", {"ByDate=True", "Shuffle=True", "Subfolders=True", "Caption=Name"}), 5);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (Strings{"aa.jpg", "b.jpg", "mid.jpg", "new.jpg", "old.jpg", "zz.jpg"}));
}

// A library whose dates are not known yet starts at once; the show goes on from the date
// of the picture shown last, and a picture whose date becomes known behind it comes in the
// next round. The picture after the one shown is chosen as that one is shown, to be
// decoded ahead. Go On Where It Stopped goes on after the last picture of the show before.
TEST(DisplayDates, ByDateTakenSettlesAsTheDatesComeAndGoesOnWhereItStopped) {
    Library lib;
    lib.Put("C:\\P", "a.jpg", Dated(2015, 1, 1));
    lib.Put("C:\\P", "b.jpg", Dated(2005, 1, 1));
    lib.Put("C:\\P", "c.jpg", Dated(2010, 1, 1));
    lib.Put("C:\\P", "d.jpg", Dated(2012, 1, 1));
    const Strings later{"ByDate=True", "Caption=Name"};
    {
        FakeLumora run;
        run.files = lib.files;
        run.dates.disk = lib.disk;
        run.Settings(Ini("C:\\P", later));
        run.Run("/S");
        display::MainForm& form = run.Form();
        EXPECT_EQ(form.Label1.Caption(), "a.jpg");  // nothing known: the first by name, then b
        run.dates.GiveIndex();  // an empty one
        // c and a become known: after b the show goes on from c, the oldest known.
        display::DateJob job = run.dates.reader->jobs.front().first;
        ASSERT_EQ(job.Files.size(), 4u);
        display::DateReport report{job.Folder, {}};
        for (const char* name : {"c.jpg", "a.jpg"}) {
            display::DateFound f;
            f.Name = name;
            f.Date = lib.disk.at(std::string("C:\\P\\") + name).date;
            report.Files.push_back(f);
        }
        run.dates.reader->Reported({report});
        EXPECT_EQ(run.Ticks(2), (Strings{"b.jpg", "c.jpg"}));
        // b (2005) becomes known behind c, d (2012) ahead of it: d, then the next round.
        run.dates.AnswerAll();
        EXPECT_EQ(run.Ticks(5), (Strings{"d.jpg", "b.jpg", "c.jpg", "d.jpg", "a.jpg"}));
    }

    // The show before stopped at c: this one goes on with d. The first show learns the
    // dates; the next begins with the pictures it told would come.
    lib.Run(Ini("C:\\P", {"ByDate=True", "Resume=True"}), 0);
    EXPECT_EQ(lib.Run(Ini("C:\\P", {"ByDate=True", "Resume=True", "Caption=Name"}), 1), (Strings{"b.jpg", "c.jpg"}));
    EXPECT_EQ(lib.Run(Ini("C:\\P", {"ByDate=True", "Resume=True", "Caption=Name"}), 2),
              (Strings{"d.jpg", "a.jpg", "b.jpg"}));
}

// The caption: the name, two blanks and the date in the user's long format; the name alone
// for a picture without a date; with On This Day, how many years ago.
TEST(DisplayDates, TheCaptionOfTheNameAndDateSaysTheDateAndOnThisDayHowManyYearsAgo) {
    Library lib;
    lib.Put("C:\\P", "a.jpg", Dated(2019, 8, 24));
    lib.Put("C:\\P", "b.jpg", Undated());
    lib.Put("C:\\P", "c.jpg", Dated(2022, 6, 15));
    lib.Put("C:\\P", "d.jpg", Dated(2024, 6, 15));
    EXPECT_EQ(lib.Run(Ini("C:\\P", {"Caption=NameAndDate"}), 3),
              (Strings{"a.jpg", "b.jpg", "c.jpg  15 June 2022", "d.jpg  15 June 2024"}));
    // Once the index knows them, the first caption has its date at once; the pictures of
    // this day come first, then the show by date from its start.
    EXPECT_EQ(lib.Run(Ini("C:\\P", {"Caption=NameAndDate", "OnThisDay=True", "ByDate=True"}), 5),
              (Strings{"c.jpg  15 June 2022 (3 years ago)", "d.jpg  15 June 2024 (1 year ago)",
                       "a.jpg  24 August 2019", "c.jpg  15 June 2022 (3 years ago)",
                       "d.jpg  15 June 2024 (1 year ago)", "b.jpg"}));
}

// A caption waits for its date no longer than the reader takes: the caption shown changes
// as the date comes.
TEST(DisplayDates, ACaptionShownBeforeItsDateIsKnownTakesItWhenItComes) {
    Library lib;
    lib.Put("C:\\P", "a.jpg", Dated(2019, 8, 24));
    FakeLumora run;
    run.files = lib.files;
    run.dates.disk = lib.disk;
    run.Settings(Ini("C:\\P", {"Caption=NameAndDate"}));
    run.Run("/S");
    EXPECT_EQ(run.Form().Label1.Caption(), "a.jpg");
    run.dates.AnswerAll();
    EXPECT_EQ(run.Form().Label1.Caption(), "a.jpg  24 August 2019");
}

// On This Day: the pictures of today's month and day in earlier years first (by date, or
// shuffled), then the show as it goes without; a 29 February on 28 February of a year
// that has none, and on its own day in one that has.
TEST(DisplayDates, OnThisDayBeginsWithThePicturesOfThisDayInEarlierYears) {
    Library lib;
    lib.Put("C:\\P", "a.jpg", Dated(2010, 2, 28));
    lib.Put("C:\\P", "b.jpg", Dated(2012, 2, 29));
    lib.Put("C:\\P", "c.jpg", Dated(2001, 2, 28));
    lib.Put("C:\\P", "d.jpg", Dated(2005, 3, 1));
    lib.Put("C:\\P", "e.jpg", Dated(2023, 2, 28));  // this year's: not an earlier year
    lib.Put("C:\\P", "f.jpg", Undated());
    const Strings later{"OnThisDay=True", "Caption=Name"};
    lib.Run(Ini("C:\\P", later), 0);  // the index

    const struct {
        display::CalendarDay today;
        Strings captions;
    } cases[] = {
        // 2023 has no 29 February: b comes on the 28th.
        {{2023, 2, 28}, {"c.jpg", "a.jpg", "b.jpg", "a.jpg", "b.jpg", "c.jpg", "d.jpg"}},
        {{2024, 2, 28}, {"c.jpg", "a.jpg", "e.jpg", "a.jpg", "b.jpg"}},
        {{2024, 2, 29}, {"b.jpg", "a.jpg", "b.jpg"}},
        {{2024, 3, 2}, {"a.jpg", "b.jpg"}},  // no picture of this day: the show as it goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.today.Year) + "-" + std::to_string(c.today.Month) + "-" +
                     std::to_string(c.today.Day));
        lib.today = c.today;
        EXPECT_EQ(lib.Run(Ini("C:\\P", later), static_cast<int>(c.captions.size()) - 1), c.captions);
    }

    // Shuffled: the three of this day first, in some order, then the round.
    lib.today = {2023, 2, 28};
    const Strings shuffled = lib.Run(Ini("C:\\P", {"OnThisDay=True", "Shuffle=True", "Caption=Name"}), 8);
    Strings first(shuffled.begin(), shuffled.begin() + 3);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (Strings{"a.jpg", "b.jpg", "c.jpg"})) << ::testing::PrintToString(shuffled);
    Strings round(shuffled.begin() + 3, shuffled.end());
    std::sort(round.begin(), round.end());
    EXPECT_EQ(round, (Strings{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})) << ::testing::PrintToString(shuffled);
}

// By date, the next picture is found by a pass over all of them: only once the picture
// shown has reached the screen, so that the pass never comes between a tick and its paint.
TEST(DisplayDates, ByDateTakenTellsItsNextPictureOnlyOnceTheOneShownHasArrived) {
    FakeLumora run;
    FakeImageBinding image;
    run.files.files["C:\\P"] = {"a.jpg", "b.jpg", "c.jpg"};
    run.windows.bind = [&](toolkit::Form& form) {
        if (auto* show = dynamic_cast<display::MainForm*>(&form)) image.Attach(show->Image1, run.pictures);
    };
    run.Settings(Ini("C:\\P", {"ByDate=True"}));
    run.Run("/S");
    toolkit::Image& shown = run.Form().Image1;
    EXPECT_EQ(shown.PicturePath(), "C:\\P\\a.jpg");
    EXPECT_EQ(shown.NextPicturePath(), "");
    image.Arrive();
    EXPECT_EQ(shown.NextPicturePath(), "C:\\P\\b.jpg");
    run.Form().Timer1.Tick();
    EXPECT_EQ(shown.PicturePath(), "C:\\P\\b.jpg");
    EXPECT_EQ(shown.NextPicturePath(), "C:\\P\\b.jpg");  // as it was
    image.Fail();  // arrived, though it does not decode
    EXPECT_EQ(shown.NextPicturePath(), "C:\\P\\c.jpg");
}

// On This Day's first turn waits for the index, which the reader reads before anything
// else, but no longer than a picture is waited for.
TEST(DisplayDates, OnThisDaysFirstTurnWaitsForTheIndexNoLongerThanAPictureIsWaitedFor) {
    for (const bool comes : {true, false}) {
        SCOPED_TRACE(comes ? "the index comes" : "the index never comes");
        FakeLumora run;
        FakeClock clock;
        run.files.files["C:\\P"] = {"a.jpg", "b.jpg"};
        run.windows.bind = [&](toolkit::Form& form) { clock.Bind(form); };
        run.Settings(Ini("C:\\P", {"OnThisDay=True", "Caption=Name"}));
        run.Run("/S");
        clock.Advance(display::MainForm::PictureWaitLimit - 10);
        EXPECT_EQ(run.Form().Label1.Caption(), "");
        if (comes) {
            run.dates.GiveIndex();
        } else {
            EXPECT_EQ(run.Form().Label1.Caption(), "");
            clock.Advance(10);
        }
        EXPECT_EQ(run.Form().Label1.Caption(), "a.jpg");
    }
}

// By Date Taken with the choices of the turns: the other monitors take the next pictures by
// date, a picture that cannot be shown gives its turn to the next, two portraits in a row
// go side by side, and Left steps back to the turn before.
TEST(DisplayDates, ByDateTakenGoesWithTheChoicesOfTheTurns) {
    Library lib;
    for (const auto& [name, year] : std::vector<std::pair<std::string, int>>{{"a.jpg", 2004}, {"b.jpg", 2001},
                                                                            {"c.jpg", 2003}, {"d.jpg", 2002}})
        lib.Put("C:\\P", name, Dated(year, 1, 1));
    lib.Run(Ini("C:\\P", {"ByDate=True"}), 0);  // the index
    auto show = [&](const Strings& later, const std::function<void(FakeLumora&)>& setup) {
        auto run = std::make_unique<FakeLumora>();
        run->files = lib.files;
        run->storage.files = lib.stored;
        run->dates.disk = lib.disk;
        setup(*run);
        run->Settings(Ini("C:\\P", Strings{"ByDate=True", "Caption=Name"} + later));
        run->Run("/S");
        return run;
    };
    {
        auto run = show({"EveryMonitor=True"}, [](FakeLumora& r) {
            r.windows.monitors = {{{0, 0, 1024, 768}, true}, {{1024, 0, 800, 600}, false}};
        });
        ASSERT_EQ(run->saver.Covers().size(), 1u);
        EXPECT_EQ(run->Form().Label1.Caption(), "b.jpg");
        EXPECT_EQ(run->saver.Covers()[0]->Label1->Caption(), "d.jpg");
        run->Ticks(1);
        EXPECT_EQ(run->Form().Label1.Caption(), "c.jpg");
        EXPECT_EQ(run->saver.Covers()[0]->Label1->Caption(), "a.jpg");
    }
    {
        auto run = show({"PassOverBroken=True"}, [](FakeLumora& r) {
            r.pictures.otherSize = {0, 0};
            r.pictures.sizes = {{"C:\\P\\a.jpg", {100, 80}}, {"C:\\P\\c.jpg", {100, 80}}};
        });
        EXPECT_EQ(run->Form().Label1.Caption(), "c.jpg");  // b and d cannot be shown
        EXPECT_EQ(run->Ticks(1), Strings{"a.jpg"});
    }
    {
        auto run = show({"PortraitPairs=True"}, [](FakeLumora& r) { r.pictures.otherSize = {60, 100}; });
        EXPECT_EQ(run->Form().Screen().Shown(), (display::Showing{"C:\\P\\b.jpg", "C:\\P\\d.jpg"}));
        run->Ticks(1);
        EXPECT_EQ(run->Form().Screen().Shown(), (display::Showing{"C:\\P\\c.jpg", "C:\\P\\a.jpg"}));
    }
    {
        auto run = show({"StepKeys=True"}, [](FakeLumora&) {});
        EXPECT_EQ(run->Ticks(2), (Strings{"d.jpg", "c.jpg"}));
        EXPECT_TRUE(run->Form().Form_KeyDown(toolkit::KeyLeft, 0));
        EXPECT_EQ(run->Form().Label1.Caption(), "d.jpg");
        EXPECT_TRUE(run->Form().Form_KeyDown(toolkit::KeyRight, 0));
        EXPECT_EQ(run->Form().Label1.Caption(), "c.jpg");
        EXPECT_EQ(run->Ticks(1), Strings{"a.jpg"});
    }
}

// A file whose data is not on the machine is never read for a date; it counts as undated.
TEST(DisplayDates, ACloudPlaceholderIsNeverReadAndCountsAsUndated) {
    Library lib;
    lib.Put("C:\\P", "a.jpg", File{100, 1, TakenOn(2001, 1, 1), true});
    lib.Put("C:\\P", "b.jpg", Dated(2005, 1, 1));
    // Shown first while nothing was known, then after the dated one in the next round.
    EXPECT_EQ(lib.Run(Ini("C:\\P", {"ByDate=True", "Caption=NameAndDate"}), 3),
              (Strings{"a.jpg", "b.jpg  1 January 2005", "b.jpg  1 January 2005", "a.jpg"}));
    EXPECT_EQ(lib.read, Strings{"C:\\P\\b.jpg"});
    ASSERT_TRUE(lib.Index());
    EXPECT_EQ(lib.Index()->Pictures(), 1u);
}

// A custom list by date: its entries oldest first, wherever their folders are; an entry
// whose file is gone passed over once the reader says so.
TEST(DisplayDates, ACustomListByDateGoesOldestFirst) {
    Library lib;
    lib.Put("C:\\A", "x.jpg", Dated(2010, 1, 1));
    lib.Put("C:\\B", "y.jpg", Dated(2000, 1, 1));
    lib.Put("C:\\A", "z.jpg", Undated());
    const Strings ini{"0010", "4", "C:\\A\\z.jpg", "C:\\A\\x.jpg", "C:\\B\\gone.jpg", "C:\\B\\y.jpg",
                      "0", "1000", "True", "True", "True", "ByDate=True", "Caption=Name"};
    lib.Run(ini, 0);  // the index
    // The list's first picture comes with the first tick.
    EXPECT_EQ(lib.Run(ini, 4), (Strings{"", "y.jpg", "x.jpg", "z.jpg", "y.jpg"}));
}

// A running show writes the index once it holds the whole source, and every few minutes
// after, between two pictures: never while a picture is on its way. Each round looks at
// the folders again.
TEST(DisplayDates, ARunningShowWritesTheIndexBetweenPicturesEveryFewMinutesAndOnceItIsFull) {
    FakeLumora run;
    FakeClock clock;
    FakeImageBinding image;
    run.files.files["C:\\P"] = {"a.jpg", "b.jpg"};
    run.dates.disk["C:\\P\\a.jpg"] = Dated(2001, 1, 1);
    run.dates.disk["C:\\P\\b.jpg"] = Dated(2002, 1, 1);
    run.windows.bind = [&](toolkit::Form& form) {
        clock.Bind(form);
        if (auto* show = dynamic_cast<display::MainForm*>(&form)) image.Attach(show->Image1, run.pictures);
    };
    run.Settings(Ini("C:\\P", {"ByDate=True"}));
    run.Run("/S");
    auto written = [&] { return run.storage.files.count(kIndexPath) != 0; };
    clock.Advance(100);
    run.dates.AnswerAll();
    EXPECT_FALSE(written()) << "written while the first picture was on its way";
    image.Arrive();
    clock.Advance(100);  // the keeper's last steps
    ASSERT_TRUE(written());
    EXPECT_EQ(settings::ReadDateIndex(run.storage.files[kIndexPath])->Pictures(), 2u);

    // A new picture, found in the next round: written at the first arrival after five
    // minutes, not before.
    run.storage.files.erase(kIndexPath);
    run.files.files["C:\\P"].push_back("c.jpg");
    run.dates.disk["C:\\P\\c.jpg"] = Dated(2003, 1, 1);
    for (int i = 0; i < 5 * 60 - 2; ++i) {
        clock.Advance(1000);
        run.dates.AnswerAll();
        image.Arrive();
    }
    EXPECT_FALSE(written());
    for (int i = 0; i < 3 && !written(); ++i) {
        clock.Advance(1000);
        run.dates.AnswerAll();
        EXPECT_FALSE(written()) << "written while a picture was on its way";
        image.Arrive();
    }
    ASSERT_TRUE(written());
    EXPECT_EQ(settings::ReadDateIndex(run.storage.files[kIndexPath])->Pictures(), 3u);
}

}  // namespace
