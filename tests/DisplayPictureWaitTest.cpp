// The show waits for each picture to reach the screen, and for no picture longer than
// PictureWaitLimit, its header read counted in: with the image's binding and the timers
// faked, the test says when a picture's size has been read and when it arrives, and moves
// the time on.
#include <gtest/gtest.h>

#include "FakeLumora.h"
#include "FakeTimers.h"
#include "settings/ShowState.h"

namespace {

struct SlowShow : FakeLumora {
    FakeClock clock;
    FakeImageBinding image;

    // Mode 0 over a, b and c at intervalMs a picture, with these choice lines, run with
    // arguments; a is shown during the load. With holdSizes every picture's header read
    // waits for the test.
    explicit SlowShow(int intervalMs, bool holdSizes = false, const Log& choices = {},
                      const std::string& arguments = "/S") {
        files.files["C:\\Pics"] = {"a.jpg", "b.jpg", "c.jpg"};
        image.holdSizes = holdSizes;
        windows.bind = [this](toolkit::Form& form) {
            clock.Bind(form);
            if (auto* show = dynamic_cast<display::MainForm*>(&form)) image.Attach(show->Image1, pictures);
        };
        Log lines{"1000", "C:\\Pics", "0", std::to_string(intervalMs), "True", "True", "True"};
        lines.insert(lines.end(), choices.begin(), choices.end());
        Settings(lines);
        Run(arguments);
    }
    std::string Shown() { return Form().Label1.Caption(); }
    std::optional<settings::ShowState> Saved() {
        const auto at = storage.files.find("C:\\Saver\\Lumora.state");
        if (at == storage.files.end()) return std::nullopt;
        return settings::ReadShowState(at->second);
    }
};

TEST(DisplayPictureWait, ATickWaitsForThePictureOnItsWayAndRunsWhenItArrives) {
    SlowShow run(500);
    const display::MainForm& form = run.Form();
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\a.jpg"));
    EXPECT_TRUE(form.Image1.PictureOnItsWay());
    run.clock.Advance(1000);  // two ticks come and wait
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\a.jpg"));
    run.image.Arrive();  // the show goes on at once, one tick on
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));
    EXPECT_TRUE(form.Image1.PictureOnItsWay());
    run.image.Arrive();
    EXPECT_FALSE(form.Image1.PictureOnItsWay());
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));  // no tick was waiting
    run.clock.Advance(500);
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\c.jpg"));

    // A picture that cannot be loaded is on no way: the ticks after it go on.
    run.pictures.otherSize = {0, 0};
    run.image.Arrive();
    run.clock.Advance(500);
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\a.jpg"));
    EXPECT_FALSE(form.Image1.PictureOnItsWay());
    run.clock.Advance(500);
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));
    EXPECT_EQ(run.image.failed, (Log{"C:\\Pics\\a.jpg (not a picture)", "C:\\Pics\\b.jpg (not a picture)"}));
    EXPECT_FALSE(form.PictureDeadline.Running());
}

// Counted from the picture's showing, whether by a tick on time or by one that waited:
// a picture not there PictureWaitLimit later counts as one that cannot be loaded (its
// caption, no picture), and the show goes on at the next tick.
TEST(DisplayPictureWait, APictureNotThereTwoSecondsAfterItsShowingIsGivenUp) {
    SlowShow run(700);
    const display::MainForm& form = run.Form();
    ASSERT_EQ(display::MainForm::PictureWaitLimit, 2000);
    run.clock.Advance(1300);  // a tick waits since 700
    run.image.Arrive();
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));  // shown at 1300

    run.clock.Advance(1999);  // ticks at 1400, 2100 and 2800 wait
    EXPECT_TRUE(form.Image1.PictureOnItsWay());
    EXPECT_EQ(run.image.failed, Log{});
    run.clock.Advance(1);
    EXPECT_EQ(run.image.failed, Log{"C:\\Pics\\b.jpg (too slow)"});
    EXPECT_FALSE(form.Image1.HasPicture());
    EXPECT_FALSE(form.Image1.Visible());
    EXPECT_EQ(form.Image1.Failure(), "too slow");
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));

    run.clock.Advance(199);  // the waiting tick is not made up for
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));
    run.clock.Advance(1);  // the tick at 3500
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\c.jpg"));
    EXPECT_TRUE(form.Image1.PictureOnItsWay());
    run.image.Arrive();  // in time
    EXPECT_FALSE(form.PictureDeadline.Running());
    EXPECT_EQ(run.image.failed, Log{"C:\\Pics\\b.jpg (too slow)"});
}

// The header is read off the window thread: while a picture's size is read the caption
// names it, the image stays hidden, ticks wait, and the two seconds run; the size read is
// fitted and shown at once. A header read that takes too long is given up as a slow
// decode is, and a key typed meanwhile ends the show at once.
TEST(DisplayPictureWait, APictureWhoseHeaderIsStillBeingReadIsWaitedForWithinTheSameTwoSeconds) {
    SlowShow run(500, true);
    const display::MainForm& form = run.Form();
    EXPECT_EQ(run.image.sizesRead, Log{"C:\\Pics\\a.jpg"});
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\a.jpg"));
    EXPECT_TRUE(form.Image1.SizePending());
    EXPECT_TRUE(form.Image1.PictureOnItsWay());
    EXPECT_FALSE(form.Image1.Visible());
    EXPECT_TRUE(form.PictureDeadline.Running());
    run.clock.Advance(1000);  // two ticks wait
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\a.jpg"));
    run.image.AnswerSize();  // 100 x 100: fitted, centred and shown, still to be drawn
    EXPECT_TRUE(form.Image1.Visible());
    EXPECT_FLOAT_EQ(form.Image1.Width(), 100 * form.TwipsPerPixel());
    EXPECT_FLOAT_EQ(form.Image1.Left(), (form.Width() - form.Image1.Width()) / 2);
    EXPECT_TRUE(form.Image1.PictureOnItsWay());
    run.image.Arrive();  // the waiting tick runs
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));

    // b's header read takes the whole two seconds: given up, as too slow.
    run.clock.Advance(1999);
    EXPECT_EQ(run.image.failed, Log{});
    run.clock.Advance(1);
    EXPECT_EQ(run.image.failed, Log{"C:\\Pics\\b.jpg (too slow)"});
    EXPECT_FALSE(form.Image1.PictureOnItsWay());
    run.image.AnswerSize();  // too late: nothing comes of it
    EXPECT_FALSE(form.Image1.Visible());

    // A header that says no picture is a failure like a refused load; the show goes on.
    run.clock.Advance(500);
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\c.jpg"));
    run.pictures.otherSize = {0, 0};
    run.image.AnswerSize();
    EXPECT_EQ(run.image.failed, (Log{"C:\\Pics\\b.jpg (too slow)", "C:\\Pics\\c.jpg (not a picture)"}));
    EXPECT_FALSE(form.PictureDeadline.Running());
    run.clock.Advance(500);
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\a.jpg"));

    // A key typed while the header is read ends the show there and then.
    EXPECT_TRUE(form.Image1.SizePending());
    run.Form().Form_KeyPress('k');
    EXPECT_TRUE(form.Unloaded());
    EXPECT_EQ(run.Calls("EndProgram"), Log{"EndProgram"});
}

// With Shuffle or Resume a running show saves its state every StateSaveInterval too, as
// its end would, between pictures: a save that comes due while a picture is on its way
// waits for it to arrive. A show without those choices, or the preview, saves nothing.
TEST(DisplayPictureWait, ARunningShowSavesItsStateEveryFewMinutesBetweenPictures) {
    ASSERT_EQ(display::MainForm::StateSaveInterval, 300000);
    SlowShow run(299000, false, {"Resume=True"});
    run.image.Arrive();  // a.jpg
    run.clock.Advance(299000);
    EXPECT_EQ(run.Shown(), Caption("C:\\Pics\\b.jpg"));
    run.clock.Advance(1000);  // due while b.jpg is on its way
    EXPECT_FALSE(run.Saved());
    run.image.Arrive();
    ASSERT_TRUE(run.Saved());
    EXPECT_EQ(run.Saved()->Last, "C:\\Pics\\b.jpg");
    run.clock.Advance(298000);  // c.jpg, shown at 598 000
    run.image.Arrive();
    run.clock.Advance(2000);
    EXPECT_EQ(run.Saved()->Last, "C:\\Pics\\c.jpg");
    EXPECT_EQ(run.storage.writes, 2);

    SlowShow plain(299000, false, {"Fade=True"});
    SlowShow preview(299000, false, {"Shuffle=True"}, "/p 77");
    for (SlowShow* quiet : {&plain, &preview}) {
        quiet->image.Arrive();
        quiet->clock.Advance(600000);
        EXPECT_FALSE(quiet->Saved());
        EXPECT_FALSE(quiet->Form().StateSave.Running());
    }
}

}  // namespace
