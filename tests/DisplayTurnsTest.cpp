// The show's choices that shape each turn, over the fakes: the whole picture on screen,
// pictures that cannot be shown passed over (and the bounds of that search), two
// portraits side by side, the caption's kinds, and the keys that step through the show
// and hold it; with each of them off, the show as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FakeLumora.h"
#include "FakeTimers.h"
#include "display/CoverForm.h"
#include "options/Options.h"
#include "toolkit/Fitting.h"

namespace {

using Strings = std::vector<std::string>;

// A custom list of entries, no songs, 2000 ms, then the choice lines.
Strings List(const Strings& entries, const Strings& later) {
    Strings lines{"0010", std::to_string(entries.size())};
    lines.insert(lines.end(), entries.begin(), entries.end());
    for (const char* l : {"0", "2000", "True", "True", "True"}) lines.push_back(l);
    lines.insert(lines.end(), later.begin(), later.end());
    return lines;
}

// A run with the timers on a fake clock and, when asked, the images' bindings faked, so
// that the test says when a picture arrives or turns out not to decode.
struct Turns : FakeLumora {
    FakeClock clock;
    FakeImageBinding image, second;
    bool bindImages = false;
    FakePictures* offThread = nullptr;  // what the bindings read, when not pictures

    void Start(const Strings& ini, const std::string& arguments = "/S") {
        FakePictures& read = offThread ? *offThread : pictures;
        windows.bind = [this, &read](toolkit::Form& form) {
            clock.Bind(form);
            if (auto* show = dynamic_cast<display::MainForm*>(&form); show && bindImages) image.Attach(show->Image1, read);
        };
        Settings(ini);
        Run(arguments);
        if (bindImages && Form().Screen().Second()) second.Attach(*Form().Screen().Second(), read);
    }
    // What the show's window was last given to show: "a", or "a+b" side by side.
    std::string Shown() {
        const display::Showing& s = Form().Screen().Shown();
        return s.second.empty() ? s.first : s.first + "+" + s.second;
    }
    Strings Ticks(int n) {
        Strings shown;
        for (int i = 0; i < n; ++i) {
            Form().Timer1.Tick();
            shown.push_back(Shown());
        }
        return shown;
    }
    std::vector<float> Box(const toolkit::Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }
};

// In the 800 x 600 window: each picture is all on screen, in proportion, centred, never
// enlarged; without the choice, as the show's own rule places it.
TEST(DisplayTurns, WholePictureScalesAPictureLargerEitherWayDownToBeAllOnScreen) {
    const struct {
        const char* what;
        int width, height;
        std::vector<float> whole, parts;  // left, top, width, height
    } cases[] = {
        {"smaller", 400, 300, {200, 150, 400, 300}, {200, 150, 400, 300}},
        {"wider", 1000, 500, {0, 100, 800, 400}, {0, 100, 800, 400}},
        {"taller", 600, 900, {200, 0, 400, 600}, {200, 0, 400, 600}},
        {"both", 1000, 900, {66.6666565f, 0, 666.666687f, 600}, {0, -60, 800, 720}},
        {"square", 1000, 1000, {100, 0, 600, 600}, {0, -100, 800, 800}},
    };
    for (const auto& c : cases) {
        for (const bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (whole ? ", whole" : ", the show's own rule"));
            Turns run;
            run.pictures.sizes["C:\\p.jpg"] = {c.width, c.height};
            run.Start(List({"C:\\p.jpg"}, whole ? Strings{"WholePicture=True"} : Strings{}));
            run.Ticks(1);
            const toolkit::Image& image = run.Form().Image1;
            const std::vector<float> box = run.Box(image);
            const std::vector<float>& expected = whole ? c.whole : c.parts;
            for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(box[i], expected[i]) << i;
            EXPECT_TRUE(image.Visible());
            // And decoded ahead at the size it will have.
            EXPECT_EQ(image.NextFitRule(), whole ? toolkit::FitRule::Whole : toolkit::FitRule::LongerSide);
        }
    }
}

TEST(DisplayTurns, WholePictureFitsEachMonitorByItsOwnSizeAndLeavesTheOptionsPreviewAlone) {
    FakeLumora run;
    run.files.files["C:\\P"] = {"p1.jpg", "p2.jpg"};
    run.pictures.otherSize = {2000, 2000};
    run.windows.monitors = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 800, 600}, false}};
    run.Settings(List({"C:\\P\\p1.jpg", "C:\\P\\p2.jpg"}, {"EveryMonitor=True", "WholePicture=True"}));
    run.Run("/S");
    display::CoverForm& cover = *run.saver.Covers().at(0);
    run.windows.others.at(0)->width = 1000;
    run.windows.others.at(0)->height = 400;
    run.Ticks(1);
    EXPECT_EQ((std::vector<float>{cover.Image1->Left(), cover.Image1->Top(), cover.Image1->Width(),
                                  cover.Image1->Height()}),
              (std::vector<float>{300, 0, 400, 400}));
    const toolkit::Image& own = run.Form().Image1;
    EXPECT_EQ((std::vector<float>{own.Left(), own.Top(), own.Width(), own.Height()}),
              (std::vector<float>{100, 0, 600, 600}));

    // The options window's preview keeps the show's own rule: a picture a little less tall
    // than the preview box but wider than it is not scaled.
    FakeLumora options;
    options.files.files["C:\\P"] = {"wide.jpg"};
    options.files.drives = {"C:\\"};
    options.pictures.sizes["C:\\P\\wide.jpg"] = {3000, 3200};
    options.Settings({"1000", "C:\\P", "0", "1000", "True", "True", "True", "WholePicture=True"});
    options.Run("/c");
    options::Options& w = *options.saver.OptionsWindow();
    w.File1.SetListIndex(0);
    EXPECT_FALSE(w.Image1.Stretch());
    EXPECT_EQ(w.Image1.Width(), 3000);
}

// A picture that cannot be shown gives its turn to the next one at once, whether its
// header refuses it at the load or its decode fails later; without the choice the screen
// stays black with its caption, as before.
TEST(DisplayTurns, PassOverBrokenShowsTheNextPictureInTheTurnOfOneThatCannotBeShown) {
    for (const bool passOver : {true, false}) {
        SCOPED_TRACE(passOver ? "passing over" : "without the choice");
        Turns run;
        run.bindImages = true;
        run.pictures.sizes["missing.jpg"] = {0, 0};
        run.Start(List({"a.jpg", "missing.jpg", "damaged.jpg", "b.jpg"},
                       passOver ? Strings{"PassOverBroken=True"} : Strings{}));
        display::MainForm& form = run.Form();
        run.Ticks(1);
        run.image.Arrive();
        EXPECT_EQ(run.Ticks(1), Strings{passOver ? "damaged.jpg" : "missing.jpg"});
        if (!passOver) {
            EXPECT_FALSE(form.Image1.Visible());
            EXPECT_EQ(form.Label1.Caption(), Caption("missing.jpg"));
            run.Ticks(1);
        }
        EXPECT_TRUE(form.Image1.PictureOnItsWay());
        run.image.Fail();  // its decode fails
        EXPECT_EQ(run.Shown(), passOver ? "b.jpg" : "damaged.jpg");
        EXPECT_EQ(form.Label1.Caption(), Caption(passOver ? "b.jpg" : "damaged.jpg"));
        EXPECT_EQ(form.Image1.Visible() && form.Image1.PictureOnItsWay(), passOver);
        if (passOver) run.image.Arrive();
        EXPECT_EQ(run.Ticks(1), Strings{passOver ? "a.jpg" : "b.jpg"});
    }
}

// The search is bounded: a turn tries each picture once at most and no more than
// PassOverLimit of them, then settles for the black screen with the last one's caption and
// reads nothing until the next tick, which goes on from there. The 2 s deadline runs from
// the turn's start over every picture tried.
TEST(DisplayTurns, PassOverBrokenSearchesEachTurnAtMostOnceRoundAndWithinItsBounds) {
    {
        Turns run;
        for (const char* p : {"x.jpg", "y.jpg", "z.jpg"}) run.pictures.sizes[p] = {0, 0};
        run.Start(List({"x.jpg", "y.jpg", "z.jpg"}, {"PassOverBroken=True"}));
        const int before = run.pictures.reads;
        run.Ticks(1);
        EXPECT_EQ(run.pictures.reads - before, 3);  // each once, then the round came back
        EXPECT_EQ(run.Form().Label1.Caption(), Caption("z.jpg"));
        EXPECT_FALSE(run.Form().Image1.Visible());
        const int after = run.pictures.reads;
        run.clock.Advance(1999);  // nothing runs between the ticks
        EXPECT_EQ(run.pictures.reads, after);
    }
    {
        Turns run;
        Strings entries;
        for (int i = 0; i < display::MainForm::PassOverLimit + 10; ++i) {
            entries.push_back("bad" + std::to_string(i) + ".jpg");
            run.pictures.sizes[entries.back()] = {0, 0};
        }
        entries.push_back("good.jpg");
        run.Start(List(entries, {"PassOverBroken=True"}));
        run.Ticks(1);
        EXPECT_EQ(run.Shown(), "bad" + std::to_string(display::MainForm::PassOverLimit - 1) + ".jpg");
        run.Ticks(1);
        EXPECT_EQ(run.Shown(), "good.jpg");
        EXPECT_TRUE(run.Form().Image1.Visible());
    }
    {
        Turns run;
        run.bindImages = true;
        run.Start(List({"slow1.jpg", "slow2.jpg", "ok.jpg"}, {"PassOverBroken=True"}));
        run.clock.Advance(2000);  // the first tick: slow1 on its way from 2000
        run.clock.Advance(1500);
        run.image.Fail();  // at 3500: slow2 takes the turn
        EXPECT_EQ(run.Shown(), "slow2.jpg");
        run.clock.Advance(499);
        EXPECT_TRUE(run.Form().Image1.PictureOnItsWay());
        run.clock.Advance(1);  // 2 s after the turn began, not after slow2
        EXPECT_EQ(run.image.failed, (Log{"slow1.jpg (damaged)", "slow2.jpg (too slow)"}));
        EXPECT_FALSE(run.Form().Image1.Visible());
        EXPECT_EQ(run.Form().Label1.Caption(), Caption("slow2.jpg"));
    }
}

// On a landscape window two portraits in a row go side by side, each fitted whole into its
// half with a small gap and named by its own caption; the show then moves on by two. A
// landscape between them, the end of the list and a portrait window decide alone.
TEST(DisplayTurns, TwoPortraitsInARowAreShownSideBySide) {
    const struct {
        const char* what;
        Strings entries;
        Strings shown;  // the load is not a turn in a list; one a tick
    } cases[] = {
        {"an even count", {"p1", "p2", "p3", "p4"}, {"p1+p2", "p3+p4", "p1+p2"}},
        {"an odd count: pairs run on over the end of the list", {"p1", "p2", "p3"}, {"p1+p2", "p3+p1", "p2+p3"}},
        {"a landscape between", {"p1", "l1", "p2", "p3", "l2"}, {"p1", "l1", "p2+p3", "l2", "p1"}},
        {"one portrait", {"p1"}, {"p1", "p1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Turns run;
        for (const char* p : {"p1", "p2", "p3", "p4"}) run.pictures.sizes[p] = {300, 600};
        for (const char* l : {"l1", "l2"}) run.pictures.sizes[l] = {600, 300};
        run.Start(List(c.entries, {"PortraitPairs=True"}));
        EXPECT_EQ(run.Ticks(static_cast<int>(c.shown.size())), c.shown);
    }

    Turns run;
    run.pictures.sizes["C:\\L\\p1.jpg"] = {300, 600};
    run.pictures.sizes["C:\\R\\p2.jpg"] = {600, 1200};
    run.Start(List({"C:\\L\\p1.jpg", "C:\\R\\p2.jpg"}, {"PortraitPairs=True", "Caption=Name"}));
    run.Ticks(1);
    display::MainForm& form = run.Form();
    toolkit::Image& right = *form.Screen().Second();
    toolkit::Label& rightCaption = *form.Screen().SecondCaption();
    // Halves of 393.75 with a gap of 12.5 (a 64th of the width) between them.
    EXPECT_EQ(run.Box(form.Image1), (std::vector<float>{46.875f, 0, 300, 600}));
    EXPECT_EQ(run.Box(right), (std::vector<float>{453.125f, 0, 300, 600}));
    EXPECT_TRUE(form.Image1.Visible() && right.Visible());
    EXPECT_EQ(form.Label1.Caption(), "p1.jpg");
    EXPECT_EQ(rightCaption.Caption(), "p2.jpg");
    EXPECT_EQ(run.Box(rightCaption), (std::vector<float>{526.25f, 120, 153.75f, 255}));
    EXPECT_TRUE(rightCaption.Visible());
    // Both are decoded ahead, each at its half's size.
    EXPECT_EQ(form.Image1.NextPicturePath(), "C:\\L\\p1.jpg");
    EXPECT_EQ(right.NextPicturePath(), "C:\\R\\p2.jpg");
    EXPECT_EQ(form.Image1.NextBoxWidth(), 393.75f);

    // A portrait window never pairs; one picture again takes the whole window and the
    // caption its own width.
    run.windows.peer.width = 500;
    run.windows.peer.height = 900;
    run.Ticks(1);
    EXPECT_EQ(run.Shown(), "C:\\L\\p1.jpg");
    EXPECT_FALSE(right.Visible());
    EXPECT_FALSE(rightCaption.Visible());
    EXPECT_EQ(form.Label1.Width(), 7455);
}

// The sizes that decide a pair are those the bindings have read off the window thread,
// where nothing is read: a picture whose size is not known yet is shown alone; once the
// preparation has read the next two headers, the pair is prepared, each at its half's
// size, and shown.
TEST(DisplayTurns, TwoPortraitsArePairedBySizesReadOffTheWindowThread) {
    Turns run;
    FakePictures offThread;
    for (const char* p : {"p1", "p2", "p3", "p4"}) run.pictures.sizes[p] = offThread.sizes[p] = {300, 600};
    run.offThread = &offThread;
    run.bindImages = true;
    run.image.holdAhead = true;
    run.Start(List({"p1", "p2", "p3", "p4"}, {"PortraitPairs=True"}));
    display::MainForm& form = run.Form();
    auto tick = [&] {  // and the pictures it shows arrive
        form.Timer1.Tick();
        run.image.Arrive();
        if (!form.Screen().Shown().second.empty()) run.second.Arrive();
        return run.Shown();
    };
    EXPECT_EQ(run.image.heldAhead, (Strings{"p1", "p2"}));
    EXPECT_EQ(tick(), "p1");
    EXPECT_EQ(form.Image1.PictureAfterPath(), "p3");
    run.image.ReadAhead();
    EXPECT_EQ(form.Image1.NextPicturePath(), "p2");
    EXPECT_EQ(form.Screen().Second()->NextPicturePath(), "p3");
    EXPECT_EQ(form.Image1.NextBoxWidth(), 393.75f);
    EXPECT_EQ(tick(), "p2+p3");
    EXPECT_EQ(tick(), "p4");  // p4's size is still being read
    EXPECT_EQ(run.pictures.reads, 0);
}

// Shuffled, the pairs still show every picture once a round; each monitor pairs by its own
// shape; Resume goes on after the second of a pair.
TEST(DisplayTurns, PortraitPairsWorkWithShuffleEveryMonitorAndResume) {
    {
        Turns run;
        Strings entries;
        for (int i = 0; i < 6; ++i) {
            entries.push_back("p" + std::to_string(i));
            run.pictures.sizes[entries.back()] = {300, 600};
        }
        run.Start(List(entries, {"PortraitPairs=True", "Shuffle=True"}));
        std::multiset<std::string> seen;
        for (const std::string& pair : run.Ticks(3)) {
            const size_t plus = pair.find('+');
            ASSERT_NE(plus, std::string::npos) << pair;
            seen.insert(pair.substr(0, plus));
            seen.insert(pair.substr(plus + 1));
        }
        EXPECT_EQ(seen, std::multiset<std::string>(entries.begin(), entries.end()));
    }
    {
        FakeLumora run;
        run.pictures.otherSize = {300, 600};
        run.windows.monitors = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 600, 1000}, false}};
        run.Settings(List({"a", "b", "c", "d", "e"}, {"PortraitPairs=True", "EveryMonitor=True"}));
        run.Run("/S");
        display::CoverForm& cover = *run.saver.Covers().at(0);
        run.windows.others.at(0)->width = 600;  // a portrait monitor
        run.windows.others.at(0)->height = 1000;
        run.Ticks(1);
        EXPECT_EQ(run.Form().Screen().Shown(), (display::Showing{"a", "b"}));
        EXPECT_EQ(cover.Screen->Shown(), (display::Showing{"c", {}}));
        run.Ticks(1);
        EXPECT_EQ(run.Form().Screen().Shown(), (display::Showing{"d", "e"}));
        EXPECT_EQ(cover.Screen->Shown(), (display::Showing{"a", {}}));
    }
    {
        FakeLumora first, second;
        for (FakeLumora* run : {&first, &second}) run->pictures.otherSize = {300, 600};
        const Strings ini = List({"a", "b", "c", "d"}, {"PortraitPairs=True", "Resume=True"});
        first.Settings(ini);
        first.Run("/S");
        first.Ticks(1);
        first.Form().EndShow();
        second.storage.files = first.storage.files;
        second.Run("/S");
        second.Ticks(1);
        EXPECT_EQ(second.Form().Screen().Shown(), (display::Showing{"c", "d"}));
    }
}

TEST(DisplayTurns, TheCaptionNamesThePathTheNameOrNothing) {
    const struct {
        Strings later;
        std::string caption;
    } cases[] = {
        {{}, "NAME:  C:\\P\\a.jpg"},
        {{"Caption=Path"}, "NAME:  C:\\P\\a.jpg"},
        {{"Caption=Name"}, "a.jpg"},
        {{"Caption=NameAndDate"}, "a.jpg"},  // the name while its date is not known
        {{"Caption=None"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.later));
        Turns run;
        run.Start(List({"C:\\P\\a.jpg", "b.jpg"}, c.later));
        run.Ticks(1);
        EXPECT_EQ(run.Form().Label1.Caption(), c.caption);
        EXPECT_TRUE(run.Form().Label1.Outline());
        EXPECT_TRUE(run.Form().Label1.MiddleEllipsis());
    }
    EXPECT_EQ(display::CaptionText("relative.png", settings::CaptionKind::Name), "relative.png");
    EXPECT_EQ(display::CaptionText("C:/a/b.gif", settings::CaptionKind::Name), "b.gif");
}

// Right shows the next turn at once and gives it its whole time; Left the turn before,
// and Right after it the turns that followed, then new ones. Shuffled, stepping back and
// forth repeats nothing and leaves nothing out.
TEST(DisplayTurns, RightAndLeftStepThroughTheShowAndItsTurnsBefore) {
    for (const bool shuffle : {false, true}) {
        SCOPED_TRACE(shuffle ? "shuffled" : "in order");
        Turns run;
        const Strings entries{"e1", "e2", "e3", "e4", "e5", "e6"};
        Strings later{"StepKeys=True"};
        if (shuffle) later.push_back("Shuffle=True");
        run.Start(List(entries, later));
        display::MainForm& form = run.Form();
        run.clock.Advance(2000);
        Strings seen{run.Shown()};
        auto key = [&](int k) {
            EXPECT_TRUE(form.Form_KeyDown(k, 0));
            return run.Shown();
        };
        seen.push_back(key(toolkit::KeyRight));
        seen.push_back(key(toolkit::KeyRight));
        EXPECT_EQ(key(toolkit::KeyLeft), seen[1]);
        EXPECT_EQ(key(toolkit::KeyLeft), seen[0]);
        EXPECT_EQ(key(toolkit::KeyLeft), seen[0]);  // nothing before the first
        EXPECT_EQ(key(toolkit::KeyRight), seen[1]);
        run.clock.Advance(1999);  // the step gave it its whole time
        EXPECT_EQ(run.Shown(), seen[1]);
        run.clock.Advance(1);  // and the tick goes on through the turns shown, too
        EXPECT_EQ(run.Shown(), seen[2]);
        seen.push_back(key(toolkit::KeyRight));  // then new ones
        seen.push_back(key(toolkit::KeyRight));
        seen.push_back(key(toolkit::KeyRight));
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), std::set<std::string>(entries.begin(), entries.end()))
            << ::testing::PrintToString(seen);
        if (!shuffle) {
            EXPECT_EQ(seen, entries);
        }
    }
}

TEST(DisplayTurns, LeftGoesBackAHundredTurnsAtMost) {
    Turns run;
    Strings entries;
    for (int i = 0; i < 150; ++i) entries.push_back("e" + std::to_string(i));
    run.Start(List(entries, {"StepKeys=True"}));
    run.Ticks(120);
    EXPECT_EQ(run.Shown(), "e119");
    for (int i = 0; i < 100; ++i) run.Form().Form_KeyDown(toolkit::KeyLeft, 0);
    EXPECT_EQ(run.Shown(), "e19");
    run.Form().Form_KeyDown(toolkit::KeyLeft, 0);
    EXPECT_EQ(run.Shown(), "e19");
    for (int i = 0; i < 101; ++i) run.Form().Form_KeyDown(toolkit::KeyRight, 0);
    EXPECT_EQ(run.Shown(), "e120");
}

// Space holds the pictures and the music and lets them go on; the steps work while held.
// The keys are the show's only with the choice, in the run mode, without Shift, Ctrl or
// Alt; with the 9x password in use they never ask for it, while any typed key still does.
TEST(DisplayTurns, SpaceHoldsTheShowAndItsMusicAndTheKeysNeverAskForThePassword) {
    Turns run;
    run.host.platform = startup::Platform::Win9x;
    run.host.passwordOn = true;
    run.host.verifyAnswer = false;  // a wrong password: the show goes on
    Strings ini = List({"e1", "e2", "e3"}, {"StepKeys=True"});
    ini[5] = "1";  // one song
    ini.insert(ini.begin() + 6, "C:\\song.mp3");
    run.Start(ini);
    display::MainForm& form = run.Form();
    ASSERT_EQ(run.player.state, toolkit::Player::Playing);
    EXPECT_TRUE(form.Form_KeyDown(toolkit::KeySpace, 0));
    EXPECT_EQ(run.player.state, toolkit::Player::Paused);
    EXPECT_FALSE(form.Timer1.Running());
    run.clock.Advance(10000);
    EXPECT_EQ(run.Shown(), "");
    EXPECT_TRUE(form.Form_KeyDown(toolkit::KeySpace, toolkit::RepeatMask));  // the key held: taken, nothing more
    EXPECT_EQ(run.player.state, toolkit::Player::Paused);
    EXPECT_TRUE(form.Form_KeyDown(toolkit::KeyRight, 0));
    EXPECT_EQ(run.Shown(), "e1");
    EXPECT_FALSE(form.Timer1.Running());  // still held
    EXPECT_TRUE(form.Form_KeyDown(toolkit::KeySpace, 0));
    EXPECT_EQ(run.player.state, toolkit::Player::Playing);
    run.clock.Advance(2000);
    EXPECT_EQ(run.Shown(), "e2");
    EXPECT_EQ(run.Calls("VerifyPassword"), Log{});

    for (const int shift : {toolkit::ShiftMask, toolkit::CtrlMask, toolkit::AltMask})
        EXPECT_FALSE(form.Form_KeyDown(toolkit::KeyRight, shift));
    EXPECT_FALSE(form.Form_KeyDown(0x26, 0));  // Up
    form.Form_KeyPress('k');
    EXPECT_EQ(run.Calls("VerifyPassword").size(), 1u);
    EXPECT_FALSE(form.Unloaded());

    // Without the choice, or in the preview, the keys are none of the show's.
    for (const std::string args : {"/S", "/p 99"}) {
        Turns other;
        other.Start(List({"e1", "e2"}, args == "/S" ? Strings{} : Strings{"StepKeys=True"}), args);
        EXPECT_FALSE(other.Form().Form_KeyDown(toolkit::KeyRight, 0)) << args;
        EXPECT_FALSE(other.Form().Form_KeyDown(toolkit::KeySpace, 0)) << args;
    }
}

}  // namespace
