// The show's choices over the fakes, run after run with the files and the stored state
// carried over: shuffled rounds across restarts (added and removed pictures among them),
// going on where the last show stopped in each mode, subfolders, the PNG and WebP types,
// the other monitors' pictures and the fade; and with every choice off, the show as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "AllocationLimit.h"
#include "FakeLumora.h"
#include "display/CoverForm.h"
#include "display/PictureWalk.h"
#include "settings/ShowState.h"

namespace {

using Strings = std::vector<std::string>;

// A complete settings file: the mode and its data, no songs, 2000 ms, then later lines.
Strings Ini(const std::string& mode, const Strings& data, const Strings& later = {}) {
    Strings lines{mode};
    lines.insert(lines.end(), data.begin(), data.end());
    for (const char* l : {"0", "2000", "True", "True", "True"}) lines.push_back(l);
    lines.insert(lines.end(), later.begin(), later.end());
    return lines;
}

// What outlasts one run of the show: the files and what the program directory holds.
struct Shows {
    FakeFileSystem files;
    std::map<std::string, std::string> stored;  // the settings storage's files
    std::vector<toolkit::Monitor> monitors{{{0, 0, 1024, 768}, true}};
    std::vector<int> fades;                 // the show window's fade requests in the last run
    std::vector<Strings> coverCaptions;     // each cover's captions in the last run
    Strings notes;                          // the diagnostic log's lines in the last run

    static constexpr const char* StatePath = "C:\\Saver\\Lumora.state";

    // Runs the show with settings ini: its load, then ticks, then its end.
    // The pictures shown, by path: one during the load where the mode shows one, one a tick.
    Strings Run(const Strings& ini, int ticks, const std::string& arguments = "/S") {
        FakeLumora run;
        run.files = files;
        run.storage.files = stored;
        run.windows.monitors = monitors;
        run.Settings(ini);
        run.Run(arguments);
        display::MainForm& form = run.Form();
        Strings shown;
        auto take = [&](const std::string& caption, Strings& into) {
            if (caption.rfind("NAME:  ", 0) == 0) into.push_back(caption.substr(7));
        };
        coverCaptions.assign(run.saver.Covers().size(), {});
        auto takeCovers = [&] {
            for (size_t i = 0; i < run.saver.Covers().size(); ++i) {
                display::CoverForm& cover = *run.saver.Covers()[i];
                if (cover.Label1) take(cover.Label1->Caption(), coverCaptions[i]);
            }
        };
        take(form.Label1.Caption(), shown);
        takeCovers();
        for (int i = 0; i < ticks; ++i) {
            const std::string before = form.Label1.Caption();
            form.Timer1.Tick();
            // A tick that shows nothing new leaves the caption as it was.
            if (form.Label1.Caption() != before || form.ShowChoices.Fade) take(form.Label1.Caption(), shown);
            takeCovers();
        }
        fades = run.windows.peer.fades;
        notes = run.Calls("Note ");
        form.EndShow();
        EXPECT_TRUE(form.Unloaded());
        stored = run.storage.files;
        return shown;
    }
};

std::set<std::string> Distinct(const Strings& s) { return {s.begin(), s.end()}; }

Strings Folder(const std::string& dir, const Strings& names) {
    Strings out;
    for (const auto& n : names) out.push_back(dir + "\\" + n);
    return out;
}

TEST(DisplayChoices, LinesOfOtherNamesLeaveTheShowAsItIsWithout) {
    Shows shows;
    shows.files.files["C:\\P"] = {"b.jpg", "a.jpg", "c.png"};
    shows.files.dirs["C:\\P"] = {"sub"};
    shows.files.files["C:\\P\\sub"] = {"s.jpg"};
    const Strings plain = shows.Run(Ini("1000", {"C:\\P"}), 3);
    EXPECT_EQ(plain, (Strings{"C:\\P\\a.jpg", "C:\\P\\b.jpg", "C:\\P\\a.jpg", "C:\\P\\b.jpg"}));
    EXPECT_EQ(shows.Run(Ini("1000", {"C:\\P"}, {"Future=True", "Shuffle=False", "Fade=no"}), 3), plain);
    EXPECT_TRUE(shows.fades.empty());
    EXPECT_EQ(shows.stored.count(Shows::StatePath), 0u) << "no state without Shuffle or Resume";
}

// Each mode's pictures over three shows in a row, and one more: every picture once,
// in an order that differs from the mode's own, before any comes again.
TEST(DisplayChoices, ShuffleShowsEveryPictureOnceAcrossThreeShowsBeforeAnyComesAgain) {
    const struct {
        const char* what;
        Strings ini;
        Strings pictures;
    } cases[] = {
        {"one folder", Ini("1000", {"C:\\P"}, {"Shuffle=True"}),
         Folder("C:\\P", {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p9.jpg"})},
        {"several folders, shuffled as one set", Ini("0100", {"2", "C:\\P", "C:\\Q"}, {"Shuffle=True"}),
         [] {
             Strings all = Folder("C:\\P", {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg",
                                            "p8.jpg", "p9.jpg"});
             for (const auto& q : Folder("C:\\Q", {"q1.jpg", "q2.jpg", "q3.jpg"})) all.push_back(q);
             return all;
         }()},
        {"a custom list", Ini("0010", {"4", "C:\\L\\e1.bmp", "relative.png", "C:\\L\\e1.bmp", "D:\\e3.jpg"},
                              {"Shuffle=True"}),
         {"C:\\L\\e1.bmp", "relative.png", "D:\\e3.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shows shows;
        shows.files.files["C:\\P"] = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg",
                                      "p8.jpg", "p9.jpg", "notes.txt"};
        shows.files.files["C:\\Q"] = {"q1.jpg", "q2.jpg", "q3.jpg"};
        const size_t n = c.pictures.size();
        Strings seen;
        for (int show = 0; show < 3; ++show) {
            // Mode 0 shows one while loading; the others with the first tick.
            const int ticks = static_cast<int>(n / 3) - (c.ini[0] == "1000" ? 1 : 0);
            for (const auto& p : shows.Run(c.ini, ticks)) seen.push_back(p);
        }
        ASSERT_EQ(seen.size(), n / 3 * 3);
        for (const auto& p : shows.Run(c.ini, static_cast<int>(n % 3) + 1)) seen.push_back(p);
        const Strings round(seen.begin(), seen.begin() + static_cast<long>(n));
        EXPECT_EQ(Distinct(round), Distinct(c.pictures)) << ::testing::PrintToString(seen);
        EXPECT_EQ(round.size(), Distinct(round).size()) << ::testing::PrintToString(seen);
        // The next round begins, not with the picture the last one ended with.
        ASSERT_GT(seen.size(), n);
        EXPECT_NE(seen[n], seen[n - 1]);
        EXPECT_TRUE(Distinct(c.pictures).count(seen[n]));
    }
}

TEST(DisplayChoices, PicturesAddedAreDealtIntoTheRestOfTheRoundAndPicturesGoneArePassedOver) {
    Shows shows;
    shows.files.files["C:\\P"] = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg"};
    const Strings ini = Ini("1000", {"C:\\P"}, {"Shuffle=True"});
    const Strings first = shows.Run(ini, 2);
    ASSERT_EQ(first.size(), 3u);
    // One picture not shown yet goes, two new ones come.
    Strings& listed = shows.files.files["C:\\P"];
    std::string gone;
    for (const auto& p : listed)
        if (!Distinct(first).count("C:\\P\\" + p)) gone = p;
    listed.erase(std::find(listed.begin(), listed.end(), gone));
    listed.push_back("new1.jpg");
    listed.push_back("new2.jpg");

    const Strings second = shows.Run(ini, 4);
    std::set<std::string> rest;
    for (const auto& p : listed)
        if (!Distinct(first).count("C:\\P\\" + p)) rest.insert("C:\\P\\" + p);
    ASSERT_EQ(rest.size(), 4u);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(Distinct(Strings(second.begin(), second.begin() + 4)), rest) << ::testing::PrintToString(second);
    EXPECT_TRUE(Distinct(first).count(second[4]) || rest.count(second[4]));  // the next round
}

TEST(DisplayChoices, ADamagedOrMissingStateIsAFreshStartAndThePreviewSavesNone) {
    Shows shows;
    shows.files.files["C:\\P"] = {"p1.jpg", "p2.jpg", "p3.jpg"};
    const Strings ini = Ini("1000", {"C:\\P"}, {"Resume=True"});
    shows.stored[Shows::StatePath] = "Lumora show state 1\r\nMode=1000\r\nLast=C:\\P\\p1.jpg\r\n";  // cut short
    EXPECT_EQ(shows.Run(ini, 1), (Strings{"C:\\P\\p1.jpg", "C:\\P\\p2.jpg"}));
    shows.stored[Shows::StatePath] = "\x01\x02 not a state";
    EXPECT_EQ(shows.Run(ini, 0), Strings{"C:\\P\\p1.jpg"});
    // The preview goes on where the show stopped, but does not move the next show on.
    const std::string saved = shows.stored.at(Shows::StatePath);
    EXPECT_EQ(shows.Run(ini, 1, "/p 9"), (Strings{"C:\\P\\p2.jpg", "C:\\P\\p3.jpg"}));
    EXPECT_EQ(shows.stored.at(Shows::StatePath), saved);
    EXPECT_EQ(shows.Run(ini, 0), Strings{"C:\\P\\p2.jpg"});
}

TEST(DisplayChoices, AStateMemoryCannotHoldIsAFreshStart) {
    FakeLumora run;
    run.files.files["C:\\P"] = {"p1.jpg", "p2.jpg", "p3.jpg"};
    run.Settings(Ini("1000", {"C:\\P"}, {"Resume=True"}));
    settings::ShowState state;
    state.ModeCode = "1000";
    state.Last = "C:\\P\\p1.jpg";
    for (int i = 0; i < 50000; ++i) state.Round.push_back("C:\\Old\\" + std::to_string(i) + ".jpg");
    run.storage.files[Shows::StatePath] = settings::WriteShowState(state);
    {
        AllocationLimit exhausted(64 << 10);  // less than the state's text
        ASSERT_TRUE(run.Run("/S"));
    }
    EXPECT_EQ(run.Form().Label1.Caption(), Caption("C:\\P\\p1.jpg"));  // not p2: the state was not taken
    run.Form().Timer1.Tick();
    EXPECT_EQ(run.Form().Label1.Caption(), Caption("C:\\P\\p2.jpg"));
}

// Where each mode goes on: after the last picture the last show showed, in the mode's
// own order; after a picture that is gone, with the next one by name.
TEST(DisplayChoices, ResumeGoesOnAfterTheLastPictureShownInEachMode) {
    const struct {
        const char* what;
        Strings ini;
        int ticks;  // of the first show
        Strings first, second;
        std::function<void(FakeFileSystem&)> change;
        int secondTicks;
    } cases[] = {
        {"one folder", Ini("1000", {"C:\\A"}, {"Resume=True"}), 1, Folder("C:\\A", {"a1.jpg", "a2.jpg"}),
         Folder("C:\\A", {"a3.jpg", "a1.jpg"}), nullptr, 1},
        {"one folder, the last picture gone", Ini("1000", {"C:\\A"}, {"Resume=True"}), 1,
         Folder("C:\\A", {"a1.jpg", "a2.jpg"}), Folder("C:\\A", {"a3.jpg"}),
         [](FakeFileSystem& f) { f.files["C:\\A"] = {"a1.jpg", "a3.jpg"}; }, 0},
        {"one folder, from its end round to its first", Ini("1000", {"C:\\A"}, {"Resume=True"}), 2,
         Folder("C:\\A", {"a1.jpg", "a2.jpg", "a3.jpg"}), Folder("C:\\A", {"a1.jpg"}), nullptr, 0},
        {"one folder with its subfolders", Ini("1000", {"C:\\T"}, {"Resume=True", "Subfolders=True"}), 1,
         {"C:\\T\\t.jpg", "C:\\T\\s\\s1.jpg"}, {"C:\\T\\s\\s2.jpg", "C:\\T\\t.jpg"}, nullptr, 1},
        {"several folders: the same folder", Ini("0100", {"2", "C:\\A", "C:\\B"}, {"Resume=True"}), 2,
         Folder("C:\\A", {"a1.jpg", "a2.jpg"}), {"C:\\A\\a3.jpg", "C:\\A\\a1.jpg", "C:\\B\\b1.jpg"}, nullptr, 3},
        {"several folders: after the wrap, the next folder", Ini("0100", {"2", "C:\\A", "C:\\B"}, {"Resume=True"}), 4,
         Folder("C:\\A", {"a1.jpg", "a2.jpg", "a3.jpg", "a1.jpg"}), {"C:\\B\\b1.jpg", "C:\\B\\b2.jpg"}, nullptr, 2},
        {"several folders: the folder found again after the list changed",
         Ini("0100", {"2", "C:\\A", "C:\\B"}, {"Resume=True"}), 5,
         {"C:\\A\\a1.jpg", "C:\\A\\a2.jpg", "C:\\A\\a3.jpg", "C:\\A\\a1.jpg", "C:\\B\\b1.jpg"}, {"C:\\B\\b2.jpg"},
         nullptr, 1},
        {"a custom list", Ini("0010", {"3", "e1.jpg", "e2.jpg", "e3.jpg"}, {"Resume=True"}), 2,
         {"e1.jpg", "e2.jpg"}, {"e3.jpg", "e1.jpg"}, nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shows shows;
        shows.files.files["C:\\A"] = {"a3.jpg", "a2.jpg", "a1.jpg"};
        shows.files.files["C:\\B"] = {"b1.jpg", "b2.jpg"};
        shows.files.files["C:\\T"] = {"t.jpg"};
        shows.files.dirs["C:\\T"] = {"s"};
        shows.files.files["C:\\T\\s"] = {"s2.jpg", "s1.jpg"};
        EXPECT_EQ(shows.Run(c.ini, c.ticks), c.first);
        if (c.change) c.change(shows.files);
        Strings ini = c.ini;
        if (std::string(c.what).find("list changed") != std::string::npos)
            ini = Ini("0100", {"3", "C:\\New", "C:\\A", "C:\\B"}, {"Resume=True"});
        EXPECT_EQ(shows.Run(ini, c.secondTicks), c.second);
    }
}

TEST(DisplayChoices, AnEntryTakenOutOfTheListLeavesTheOneInItsPlaceToComeNext) {
    Shows shows;
    EXPECT_EQ(shows.Run(Ini("0010", {"3", "e1.jpg", "e2.jpg", "e3.jpg"}, {"Resume=True"}), 2),
              (Strings{"e1.jpg", "e2.jpg"}));
    EXPECT_EQ(shows.Run(Ini("0010", {"3", "e1.jpg", "e3.jpg", "e4.jpg"}, {"Resume=True"}), 2),
              (Strings{"e3.jpg", "e4.jpg"}));
}

TEST(DisplayChoices, SubfoldersShowEveryFolderBelowTheChosenOneInTheWalksOrder) {
    Shows shows;
    shows.files.files["C:\\T"] = {"t.jpg"};
    shows.files.dirs["C:\\T"] = {"b", "a", ".hidden"};
    shows.files.dirs["C:\\T\\a"] = {"deeper"};
    shows.files.files["C:\\T\\a\\deeper"] = {"two-down.jpg"};
    shows.files.files["C:\\T\\b"] = {"b.gif"};
    shows.files.files["C:\\T\\.hidden"] = {"never.jpg"};
    shows.files.hidden.insert("C:\\T\\.hidden");
    shows.files.files["C:\\U"] = {"u.jpg"};
    EXPECT_EQ(shows.Run(Ini("1000", {"C:\\T"}, {"Subfolders=True"}), 3),
              (Strings{"C:\\T\\t.jpg", "C:\\T\\a\\deeper\\two-down.jpg", "C:\\T\\b\\b.gif", "C:\\T\\t.jpg"}));
    // Each directory's tree in turn, and its first picture again at its wrap.
    EXPECT_EQ(shows.Run(Ini("0100", {"2", "C:\\T", "C:\\U"}, {"Subfolders=True"}), 6),
              (Strings{"C:\\T\\t.jpg", "C:\\T\\a\\deeper\\two-down.jpg", "C:\\T\\b\\b.gif", "C:\\T\\t.jpg",
                       "C:\\U\\u.jpg"}));
}

// Each round of a shuffled show lists its folder again, between pictures: a picture gone
// during the show is passed over in the next round, one added comes in it.
TEST(DisplayChoices, EachRoundOfAShuffledShowLooksAtItsFolderAgain) {
    FakeLumora run;
    run.files.files["C:\\P"] = {"a.jpg", "b.jpg", "c.jpg"};
    run.Settings(Ini("1000", {"C:\\P"}, {"Shuffle=True"}));
    run.Run("/S");
    display::MainForm& form = run.Form();
    auto discover = [&] {
        while (form.Timer2.Running()) form.Timer2.Tick();
    };
    discover();
    Strings round{form.Label1.Caption()};
    form.Timer1.Tick();
    round.push_back(form.Label1.Caption());
    // Changed before the round's last picture, whose next is told ahead from the new round.
    run.files.files["C:\\P"] = {"a.jpg", "c.jpg", "d.jpg"};
    form.Timer1.Tick();
    round.push_back(form.Label1.Caption());
    EXPECT_EQ(Distinct(round), (std::set<std::string>{Caption("C:\\P\\a.jpg"), Caption("C:\\P\\b.jpg"),
                                                       Caption("C:\\P\\c.jpg")}));
    EXPECT_TRUE(form.Timer2.Running());  // the new round's folders
    discover();
    EXPECT_EQ(Distinct(run.Ticks(3)), (std::set<std::string>{Caption("C:\\P\\a.jpg"), Caption("C:\\P\\c.jpg"),
                                                              Caption("C:\\P\\d.jpg")}));
}

// A tree deeper than a walk goes: what lies below is left out, in order or shuffled, and
// each folder left out is noted once a show, however many rounds meet it.
TEST(DisplayChoices, FoldersBelowTheDeepestLevelAreLeftOutAndNotedOnce) {
    Shows shows;
    std::string dir = "C:\\T";
    shows.files.files[dir] = {"top.jpg", "top2.jpg"};
    for (size_t depth = 0; depth <= display::PictureWalk::MaxDepth + 1; ++depth) {
        shows.files.dirs[dir] = {"d"};
        dir += "\\d";
    }
    shows.files.files[dir] = {"too-deep.jpg"};
    const std::string leftOut = dir.substr(0, dir.size() - 2);  // the folder 65 levels down
    for (const char* shuffle : {"Shuffle=False", "Shuffle=True"}) {
        SCOPED_TRACE(shuffle);
        EXPECT_EQ(Distinct(shows.Run(Ini("1000", {"C:\\T"}, {"Subfolders=True", shuffle}), 7)),
                  (std::set<std::string>{"C:\\T\\top.jpg", "C:\\T\\top2.jpg"}));
        EXPECT_EQ(shows.notes, Strings{"Note folder left out, more than 64 levels below the folder shown: " + leftOut});
    }
}

TEST(DisplayChoices, PngWebpHeicAndAvifAreTakenFromFoldersOnlyWithTheirChoices) {
    const struct {
        Strings later;
        Strings shown;
        const char* pattern;
    } cases[] = {
        {{}, Folder("C:\\P", {"a.jpg", "a.jpg", "a.jpg"}), "*.jpg;*.gif;*.jpeg"},
        {{"PNG=True"}, Folder("C:\\P", {"a.jpg", "b.PNG", "a.jpg"}), "*.jpg;*.gif;*.jpeg;*.png"},
        {{"WebP=True"}, Folder("C:\\P", {"a.jpg", "c.webp", "a.jpg"}), "*.jpg;*.gif;*.jpeg;*.webp"},
        {{"PNG=True", "WebP=True"}, Folder("C:\\P", {"a.jpg", "b.PNG", "c.webp"}), "*.jpg;*.gif;*.jpeg;*.png;*.webp"},
        {{"HEIC=True"}, Folder("C:\\P", {"a.jpg", "e.HEIC", "f.heif", "g.hif"}), "*.jpg;*.gif;*.jpeg;*.heic;*.heif;*.hif"},
        {{"AVIF=True"}, Folder("C:\\P", {"a.jpg", "h.avif", "a.jpg"}), "*.jpg;*.gif;*.jpeg;*.avif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.later));
        FakeLumora run;
        run.files.files["C:\\P"] = {"a.jpg", "b.PNG", "c.webp", "d.bmp", "e.HEIC", "f.heif", "g.hif", "h.avif"};
        run.Settings(Ini("1000", {"C:\\P"}, c.later));
        run.Run("/S");
        Strings shown{run.Form().Label1.Caption()};
        for (const auto& caption : run.Ticks(static_cast<int>(c.shown.size()) - 1)) shown.push_back(caption);
        Strings expected;
        for (const auto& p : c.shown) expected.push_back(Caption(p));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(run.Form().File1.Pattern(), c.pattern);
    }
}

TEST(DisplayChoices, EveryMonitorShowsTheNextPicturesOfTheSameSourceOnTheOtherMonitors) {
    Shows shows;
    shows.files.files["C:\\P"] = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"};
    shows.monitors = {{{-1280, 0, 1280, 1024}, false}, {{0, 0, 1920, 1080}, true}, {{1920, 0, 800, 600}, false}};
    // The show's window first, then each other monitor, one picture each per tick.
    EXPECT_EQ(shows.Run(Ini("1000", {"C:\\P"}, {"EveryMonitor=True"}), 1), Folder("C:\\P", {"p1.jpg", "p4.jpg"}));
    EXPECT_EQ(shows.coverCaptions, (std::vector<Strings>{Folder("C:\\P", {"p2.jpg", "p5.jpg"}),
                                                         Folder("C:\\P", {"p3.jpg", "p1.jpg"})}));
    // The first pictures of the list modes come with the first tick, on every monitor.
    shows.Run(Ini("0010", {"2", "e1.jpg", "e2.jpg"}, {"EveryMonitor=True"}), 1);
    EXPECT_EQ(shows.coverCaptions, (std::vector<Strings>{{"e2.jpg"}, {"e1.jpg"}}));

    // Without the choice the covers stay black; one monitor has none.
    shows.Run(Ini("1000", {"C:\\P"}), 1);
    ASSERT_EQ(shows.coverCaptions.size(), 2u);
    EXPECT_TRUE(shows.coverCaptions[0].empty());
    shows.monitors = {{{0, 0, 1920, 1080}, true}};
    EXPECT_EQ(shows.Run(Ini("1000", {"C:\\P"}, {"EveryMonitor=True"}), 1), Folder("C:\\P", {"p1.jpg", "p2.jpg"}));
    EXPECT_TRUE(shows.coverCaptions.empty());
}

TEST(DisplayChoices, EachCoverFitsItsPictureToItsOwnMonitor) {
    FakeLumora run;
    run.files.files["C:\\P"] = {"p1.jpg", "p2.jpg"};
    run.pictures.otherSize = {2000, 1000};
    run.windows.monitors = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 800, 600}, false}};
    run.Settings(Ini("1000", {"C:\\P"}, {"EveryMonitor=True"}));
    run.Run("/S");
    ASSERT_EQ(run.saver.Covers().size(), 1u);
    display::CoverForm& cover = *run.saver.Covers()[0];
    ASSERT_TRUE(cover.ShowsPictures());
    run.windows.others.at(0)->width = 1000;  // the cover's window as the fake sizes it (twips)
    run.windows.others.at(0)->height = 500;
    run.Ticks(1);
    const toolkit::Image& image = *cover.Image1;
    EXPECT_TRUE(image.Visible());
    EXPECT_EQ((std::vector<float>{image.Left(), image.Top(), image.Width(), image.Height()}),
              (std::vector<float>{0, 0, 1000, 500}));
    EXPECT_EQ(cover.Label1->Caption(), Caption("C:\\P\\p2.jpg"));  // after the show's own p1
    EXPECT_EQ(image.NextPicturePath(), "C:\\P\\p2.jpg");
    // The pictures after those: each screen's a turn later.
    EXPECT_EQ(run.Form().Image1.PictureAfterNextPath(), "C:\\P\\p1.jpg");
    EXPECT_EQ(image.PictureAfterNextPath(), "C:\\P\\p2.jpg");
}

TEST(DisplayChoices, FadeAsksForEachNewPictureToFadeIn) {
    Shows shows;
    shows.files.files["C:\\P"] = {"p1.jpg", "p2.jpg"};
    shows.Run(Ini("1000", {"C:\\P"}, {"Fade=True"}), 2);
    EXPECT_EQ(shows.fades, (std::vector<int>{500, 500, 500}));  // the first, then one a tick
    shows.Run(Ini("1000", {"C:\\P"}, {"Fade=True", "Shuffle=True", "PassOverBroken=True"}), 2);
    EXPECT_EQ(shows.fades, (std::vector<int>{500, 500, 500}));  // in the turns of an order too
    shows.Run(Ini("1000", {"C:\\P"}), 2);
    EXPECT_TRUE(shows.fades.empty());
}

}  // namespace
