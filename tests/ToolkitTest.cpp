// The toolkit's event rules that every window relies on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "FakePictures.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Timer.h"

namespace {

struct CountingForm : toolkit::Form {
    int moves = 0;
    bool refuse = false;
    int unloads = 0;
    void Form_MouseMove() override { ++moves; }
    bool Form_QueryUnload(toolkit::CloseReason) override { return refuse; }
    void Form_Unload() override { ++unloads; }
};

TEST(Toolkit, JoinPathTestsOnlyTheLastCharacter) {
    EXPECT_EQ(toolkit::JoinPath("C:\\", "a.jpg"), "C:\\a.jpg");
    EXPECT_EQ(toolkit::JoinPath("C:\\Pics", "a.jpg"), "C:\\Pics\\a.jpg");
    EXPECT_EQ(toolkit::JoinPath("", "a.jpg"), "\\a.jpg");
    EXPECT_EQ(toolkit::JoinPath("C:\\Pics\\", ""), "C:\\Pics\\");
}

TEST(Toolkit, PatternListMatchesExtensionsIgnoringCase) {
    const std::string p = "*.jpg;*.Gif;*.Jpeg";
    for (const char* yes : {"a.jpg", "B.JPG", "c.gif", "d.JPEG", "e.f.jpeg", ".jpg"})
        EXPECT_TRUE(toolkit::MatchesPatternList(yes, p)) << yes;
    for (const char* no : {"a.bmp", "a.jpg.bak", "ajpg", "a.jpe", "a.png", ""})
        EXPECT_FALSE(toolkit::MatchesPatternList(no, p)) << no;
}

TEST(Toolkit, FileListSortsIgnoringCaseAndClearsSelectionOnEverySetPath) {
    FakeFileSystem fs;
    fs.files["C:\\P"] = {"b.JPG", "A.jpg", "c.bmp", "a2.gif"};
    CountingForm form;
    toolkit::FileListBox list(form, "File1", fs, "*.jpg;*.gif;*.jpeg", "C:\\P");
    ASSERT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.List(0), "A.jpg");
    EXPECT_EQ(list.List(1), "a2.gif");
    EXPECT_EQ(list.List(2), "b.JPG");
    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    list.SetListIndex(1);
    list.SetListIndex(1);  // the same entry again still clicks
    EXPECT_EQ(clicks, 2);
    list.SetPath("C:\\P");
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_FALSE(list.SetListIndex(3));
    list.SetListIndex(-1);
    EXPECT_EQ(clicks, 2);
    list.SetPath("C:\\Missing");
    EXPECT_EQ(list.ListCount(), 0);
}

TEST(Toolkit, OnlyRealPointerMovesCount) {
    CountingForm form;
    form.SetPointerPosition(10, 10);
    form.RaiseMouseMove(10, 10);
    form.RaiseMouseMove(11, 10);
    form.RaiseMouseMove(11, 10);
    form.RaiseMouseMove(10, 10);
    EXPECT_EQ(form.moves, 2);
}

TEST(Toolkit, RefusedCloseKeepsTheWindowAndAcceptedCloseUnloadsOnce) {
    CountingForm form;
    form.refuse = true;
    EXPECT_FALSE(form.RequestClose(toolkit::CloseReason::Program));
    EXPECT_EQ(form.unloads, 0);
    form.refuse = false;
    EXPECT_TRUE(form.RequestClose(toolkit::CloseReason::Program));
    EXPECT_TRUE(form.RequestClose(toolkit::CloseReason::Program));
    EXPECT_EQ(form.unloads, 1);
}

TEST(Toolkit, ACloseThatGoesAheadDuringTheCloseRequestUnloadsOnce) {
    // While the close-request handler waits (a password prompt), a log-off closes the
    // window; whatever the prompt then answers, the window was unloaded once and is gone.
    for (bool refuse : {false, true}) {
        struct NestedForm : CountingForm {
            bool nested = false;
            bool Form_QueryUnload(toolkit::CloseReason reason) override {
                if (reason == toolkit::CloseReason::LogOff) return false;
                if (!nested) {
                    nested = true;
                    EXPECT_TRUE(RequestClose(toolkit::CloseReason::LogOff));
                }
                return refuse;
            }
        } form;
        form.refuse = refuse;
        SCOPED_TRACE(refuse ? "prompt refuses" : "prompt accepts");
        EXPECT_TRUE(form.RequestClose(toolkit::CloseReason::Program));
        EXPECT_EQ(form.unloads, 1);
        EXPECT_TRUE(form.Unloaded());
    }
}

TEST(Toolkit, TimerAcceptsOnlyItsRangeAndZeroNeverTicks) {
    CountingForm form;
    toolkit::Timer t(form, "Timer1");
    int ticks = 0;
    t.OnTick = [&] { ++ticks; };
    t.SetEnabled(true);
    t.Tick();
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(t.SetInterval(2147483647));
    EXPECT_FALSE(t.SetInterval(2147483648LL));
    EXPECT_FALSE(t.SetInterval(-1));
    EXPECT_EQ(t.Interval(), 2147483647);
    t.Tick();
    EXPECT_EQ(ticks, 1);
}

}  // namespace

// A loaded picture is on its way while the image shows it and until its binding says it
// has arrived; a failed load, or one given up, names the file and the reason.
TEST(Toolkit, AnImagesPictureIsOnItsWayUntilItsBindingSaysItHasArrived) {
    toolkit::Form form;
    FakePictures pictures;
    pictures.sizes["a.jpg"] = {40, 30};
    toolkit::Image image(form, "Image1", pictures);
    int arrivals = 0;
    image.OnPictureArrived = [&] { ++arrivals; };

    ASSERT_TRUE(image.LoadPicture("a.jpg"));
    EXPECT_FALSE(image.PictureOnItsWay());  // no binding: nothing would say it arrived
    FakeImageBinding binding;
    binding.Attach(image, pictures);
    ASSERT_TRUE(image.LoadPicture("a.jpg"));
    EXPECT_TRUE(image.PictureOnItsWay());
    image.SetVisible(false);
    EXPECT_FALSE(image.PictureOnItsWay());  // a hidden image waits for nothing
    image.SetVisible(true);
    binding.Arrive();
    binding.Arrive();
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(image.PictureOnItsWay());
    image.GiveUpPicture("too slow");  // arrived: nothing to give up
    EXPECT_TRUE(image.HasPicture());

    EXPECT_FALSE(image.LoadPicture("b.jpg"));
    EXPECT_FALSE(image.HasPicture());
    EXPECT_EQ(image.FailedPath(), "b.jpg");
    EXPECT_EQ(image.Failure(), "not a picture");
    ASSERT_TRUE(image.LoadPicture("a.jpg"));
    EXPECT_EQ(image.FailedPath(), "");
    image.GiveUpPicture("too slow");
    EXPECT_FALSE(image.HasPicture());
    EXPECT_FALSE(image.PictureOnItsWay());
    EXPECT_EQ(binding.failed, (std::vector<std::string>{"b.jpg (not a picture)", "a.jpg (too slow)"}));
    image.ClearPicture();
    EXPECT_EQ(image.Failure(), "");
    EXPECT_EQ(arrivals, 1);
}

// Loading in the background: without a binding the size is read at once; with one, the
// picture is on its way from its load, hidden or not, until its size comes (raising
// OnPictureSized, or, for no picture, failing and raising the arrival); a size the binding
// gives at once comes before LoadPicture returns, without an event.
TEST(Toolkit, AnImageLoadingInTheBackgroundWaitsForTheSizeItsBindingReads) {
    toolkit::Form form;
    FakePictures pictures;
    pictures.sizes["a.jpg"] = {40, 30};
    toolkit::Image image(form, "Image1", pictures);
    image.SetLoadsInBackground(true);
    int sized = 0, arrivals = 0;
    image.OnPictureSized = [&] { ++sized; };
    image.OnPictureArrived = [&] { ++arrivals; };
    ASSERT_TRUE(image.LoadPicture("a.jpg"));
    EXPECT_FALSE(image.SizePending());
    EXPECT_EQ(pictures.reads, 1);

    FakeImageBinding binding;
    binding.Attach(image, pictures);
    binding.holdSizes = true;
    image.SetVisible(false);
    ASSERT_TRUE(image.LoadPicture("a.jpg"));
    EXPECT_TRUE(image.SizePending());
    EXPECT_TRUE(image.PictureOnItsWay());
    EXPECT_EQ(image.PictureWidth(), 0);
    binding.AnswerSize();
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(image.PictureWidth(), 40);
    EXPECT_FLOAT_EQ(image.Width(), 40 * form.TwipsPerPixel());
    EXPECT_FALSE(image.PictureOnItsWay());  // hidden, its size known
    image.SetVisible(true);
    EXPECT_TRUE(image.PictureOnItsWay());
    binding.Arrive();
    EXPECT_EQ(arrivals, 1);

    ASSERT_TRUE(image.LoadPicture("b.jpg"));
    binding.AnswerSize();
    EXPECT_FALSE(image.HasPicture());
    EXPECT_EQ(binding.failed, std::vector<std::string>{"b.jpg (not a picture)"});
    EXPECT_EQ(arrivals, 2);

    binding.holdSizes = false;
    ASSERT_TRUE(image.LoadPicture("a.jpg"));
    EXPECT_FALSE(image.SizePending());
    EXPECT_FALSE(image.LoadPicture("b.jpg"));
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(arrivals, 2);
}
