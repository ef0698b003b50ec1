// The show waits for each picture to reach the screen, and for no picture longer than
// PictureWaitLimit: with the image's binding and the timers faked, the test says when a
// picture arrives and moves the time on.
#include <gtest/gtest.h>

#include "FakeLumora.h"
#include "FakeTimers.h"

namespace {

struct SlowShow : FakeLumora {
    FakeClock clock;
    FakeImageBinding image;

    // Mode 0 over a, b and c at intervalMs a picture; a is shown during the load.
    explicit SlowShow(int intervalMs) {
        files.files["C:\\Pics"] = {"a.jpg", "b.jpg", "c.jpg"};
        windows.bind = [this](toolkit::Form& form) {
            clock.Bind(form);
            if (auto* show = dynamic_cast<display::MainForm*>(&form)) image.Attach(show->Image1);
        };
        Settings({"1000", "C:\\Pics", "0", std::to_string(intervalMs), "True", "True", "True"});
        Run("/S");
    }
    std::string Shown() { return Form().Label1.Caption(); }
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

}  // namespace
