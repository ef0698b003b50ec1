// The options window's picture preview (the fit and centre rules in the preview box) and
// its song test through the window's own player.
#include <gtest/gtest.h>

#include "OptionsRun.h"

namespace {

using Strings = std::vector<std::string>;

// In the fake window a picture's pixels are twips, so sizes below are twips too.
struct Preview : OptionsRun {
    Preview() {
        pictures.otherSize = {0, 0};  // only the pictures listed here can be loaded
        files.files["C:\\P"] = {"small.jpg", "wide.jpg", "tall.jpg", "narrow.jpg", "square.jpg", "broken.jpg"};
        pictures.sizes["C:\\P\\small.jpg"] = {1000, 800};
        pictures.sizes["C:\\P\\wide.jpg"] = {4590, 1000};
        pictures.sizes["C:\\P\\tall.jpg"] = {4000, 5000};
        pictures.sizes["C:\\P\\narrow.jpg"] = {2500, 3000};
        pictures.sizes["C:\\P\\square.jpg"] = {3000, 3000};
        pictures.sizes["C:\\root.jpg"] = {100, 100};
    }
    // Clicks the entry called name in list.
    void Choose(toolkit::FileListBox& list, const std::string& name) {
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.List(i) == name) {
                list.UserSelected(i, {i});
                return;
            }
        ADD_FAILURE() << name << " is not in " << list.Name();
    }
};

TEST(OptionsPreview, PicturesAreFittedIntoThePreviewBoxAndCentredInIt) {
    struct Case {
        const char* name;
        bool stretched;
        float left, top, width, height;
    } cases[] = {
        {"small.jpg", false, 647.5f, 1227.5f, 1000, 800},          // own size, centred
        {"wide.jpg", true, 0, 1377.5f, 2295, 500},                 // twice as wide: half the height
        {"tall.jpg", true, -154.5f, 0, 2604, 3255},                // scaled by height, wider than the box
        {"narrow.jpg", false, -102.5f, 127.5f, 2500, 3000},        // the height fits: not scaled, cut at both sides
        {"square.jpg", true, 0, 480, 2295, 2295},                  // squares go by width
    };
    for (bool secondList : {false, true}) {
        Preview run;
        options::Options& w = run.Open();
        toolkit::DirListBox& dir = secondList ? w.Dir2 : w.Dir1;
        toolkit::FileListBox& files = secondList ? w.File2 : w.File1;
        dir.SetPath("C:\\P");
        for (const Case& c : cases) {
            run.Choose(files, c.name);
            EXPECT_TRUE(w.Image1.Visible()) << c.name;
            EXPECT_EQ(w.Image1.PicturePath(), std::string("C:\\P\\") + c.name);
            EXPECT_EQ(w.Image1.Stretch(), c.stretched) << c.name;
            EXPECT_FLOAT_EQ(w.Image1.Left(), c.left) << c.name;
            EXPECT_FLOAT_EQ(w.Image1.Top(), c.top) << c.name;
            EXPECT_FLOAT_EQ(w.Image1.Width(), c.width) << c.name;
            EXPECT_FLOAT_EQ(w.Image1.Height(), c.height) << c.name;
        }
    }
}

TEST(OptionsPreview, TheBoxIsReadAtEachPreviewAndThePathJoinedOnItsLastCharacter) {
    Preview run;
    options::Options& w = run.Open();
    w.Frame2.SetWidth(1000);
    w.Frame2.SetHeight(1000);
    w.PreviewPicture("C:\\P", "square.jpg");
    EXPECT_FLOAT_EQ(w.Image1.Width(), 1000);
    EXPECT_FLOAT_EQ(w.Image1.Left(), 0);

    w.PreviewPicture("C:\\", "root.jpg");
    EXPECT_EQ(w.Image1.PicturePath(), "C:\\root.jpg");
    EXPECT_FLOAT_EQ(w.Image1.Left(), 450);
}

TEST(OptionsPreview, APictureThatCannotBeLoadedLeavesThePreviewEmptySilently) {
    Preview run;
    options::Options& w = run.Open();
    w.Dir1.SetPath("C:\\P");
    run.Choose(w.File1, "small.jpg");
    ASSERT_TRUE(w.Image1.Visible());
    run.Choose(w.File1, "broken.jpg");
    EXPECT_FALSE(w.Image1.Visible());
    EXPECT_FALSE(w.Image1.HasPicture());
    EXPECT_TRUE(run.dialogs.messages.empty());
    run.Choose(w.File1, "wide.jpg");  // the next one shows again
    EXPECT_TRUE(w.Image1.Visible());
}

// The header is read off the window thread: a click reads nothing there and leaves the
// box empty until the size has come; then the picture shown last is fitted and centred
// as ever, and one that cannot be loaded leaves the box empty, silently.
TEST(OptionsPreview, APicturesHeaderIsReadOffTheWindowThreadAndThePictureFittedWhenItComes) {
    FakeImageBinding binding;  // outlives the window
    binding.holdSizes = true;
    Preview run;
    options::Options& w = run.Open();
    binding.Attach(w.Image1, run.pictures);
    w.Dir1.SetPath("C:\\P");
    const int reads = run.pictures.reads;
    run.Choose(w.File1, "wide.jpg");
    run.Choose(w.File1, "tall.jpg");  // before the first one's size came
    EXPECT_EQ(run.pictures.reads, reads);
    EXPECT_FALSE(w.Image1.Visible());
    binding.AnswerSize();
    EXPECT_TRUE(w.Image1.Visible());
    EXPECT_EQ(w.Image1.PicturePath(), "C:\\P\\tall.jpg");
    EXPECT_TRUE(w.Image1.Stretch());
    EXPECT_EQ((std::vector<float>{w.Image1.Left(), w.Image1.Top(), w.Image1.Width(), w.Image1.Height()}),
              (std::vector<float>{-154.5f, 0, 2604, 3255}));
    run.Choose(w.File1, "broken.jpg");
    EXPECT_FALSE(w.Image1.Visible());
    binding.AnswerSize();
    EXPECT_FALSE(w.Image1.Visible());
    EXPECT_FALSE(w.Image1.HasPicture());
    EXPECT_TRUE(run.dialogs.messages.empty());
    EXPECT_EQ(binding.sizesRead, (Strings{"C:\\P\\wide.jpg", "C:\\P\\tall.jpg", "C:\\P\\broken.jpg"}));
}

TEST(OptionsPreview, AClickWithoutASelectedEntryShowsNothing) {
    Preview run;
    options::Options& w = run.Open();
    w.Dir2.SetPath("C:\\P");
    const int reads = run.pictures.reads;
    w.File2.UserSelected(-1, {});
    w.File3.UserSelected(-1, {});
    EXPECT_EQ(run.pictures.reads, reads);
    EXPECT_FALSE(w.Image1.Visible());
    EXPECT_EQ(w.Label2.Caption(), "");
}

TEST(OptionsPreview, InCustomListModeADoubleClickPreviewsThenAdds) {
    Preview run;
    options::Options& w = run.Open();
    w.Modes(2).UserClicked();
    w.Dir2.SetPath("C:\\P");
    run.Choose(w.File2, "wide.jpg");  // a double-click's first click
    w.File2.OnDblClick();
    EXPECT_EQ(w.Image1.PicturePath(), "C:\\P\\wide.jpg");
    EXPECT_TRUE(w.Image1.Visible());
    EXPECT_EQ(w.List1.Items(), Strings{"C:\\P\\wide.jpg"});
}

TEST(OptionsPreview, TheNextEntryIsNamedForDecodingAhead) {
    Preview run;
    options::Options& w = run.Open();
    w.Dir1.SetPath("C:\\P");
    run.Choose(w.File1, "narrow.jpg");
    EXPECT_EQ(w.Image1.NextPicturePath(), "C:\\P\\small.jpg");
    EXPECT_EQ(w.Image1.NextBoxWidth(), 2295);
    EXPECT_EQ(w.Image1.NextBoxHeight(), 3255);
    run.Choose(w.File1, "wide.jpg");  // the last entry
    EXPECT_EQ(w.Image1.NextPicturePath(), "");
}

TEST(OptionsPreview, TheSongTestPlaysTheChosenNameInTheDirectoryFile3Shows) {
    Preview run;
    options::Options& w = run.Open();
    // Each song ends before the next press, which would otherwise stop it.
    auto press = [&](toolkit::Control& c) {
        if (&c == &w.Label3) w.Label3.Click();
        else w.MediaPlayer1.Click();
        run.testPlayer.Finish();
    };
    press(w.Label3);  // no song chosen: the directory and a backslash
    w.Dir3.SetPath("C:\\");
    press(w.Label3);  // a root as it stands
    w.Dir3.SetPath("C:\\Music");
    run.Choose(w.File3, "two.mp3");
    EXPECT_EQ(w.Label2.Caption(), "two.mp3");
    press(w.Label3);
    w.Dir3.SetPath("C:\\Work");  // the name stays, the directory is the new one
    EXPECT_EQ(w.Label2.Caption(), "two.mp3");
    press(w.Label3);
    press(w.MediaPlayer1);  // the face itself, pressed by the mouse or the keyboard
    EXPECT_EQ(run.testPlayer.calls, (Strings{"Open C:\\Work\\", "Play", "Open C:\\", "Play",
                                             "Open C:\\Music\\two.mp3", "Play", "Open C:\\Work\\two.mp3",
                                             "Play", "Open C:\\Work\\two.mp3", "Play"}));
    EXPECT_EQ(w.List2.ListCount(), 0);  // the test adds nothing
}

// A press while the song plays (or is on its way) stops it, and the next plays it again;
// the face hears of every change, so that it shows whether a song plays.
TEST(OptionsPreview, PressingThePlayerWhileItPlaysStopsTheSong) {
    struct Face : toolkit::ControlPeer {
        int looks = 0;
        void StateChanged(toolkit::Control&, const toolkit::ChangeNotice& n) override {
            looks += n.What == toolkit::Change::Look;
        }
    };
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "a player that answers later" : "a player that answers at once");
        Preview run;
        run.testPlayer.async = async;
        options::Options& w = run.Open();
        Face face;
        w.MediaPlayer1.AttachPeer(&face);
        w.Dir3.SetPath("C:\\Music");
        run.Choose(w.File3, "one.mp3");
        EXPECT_FALSE(w.MediaPlayer1.Playing());
        w.MediaPlayer1.Click();
        EXPECT_TRUE(w.MediaPlayer1.Playing());
        run.testPlayer.Answer();
        EXPECT_TRUE(w.MediaPlayer1.Playing());
        const int looks = face.looks;
        EXPECT_GT(looks, 0);
        w.Label3.Click();
        EXPECT_EQ(run.testPlayer.calls.back(), "Stop");
        if (async) run.testPlayer.Finish();  // the stop's own event
        EXPECT_FALSE(w.MediaPlayer1.Playing());
        EXPECT_GT(face.looks, looks);
        w.MediaPlayer1.Click();
        run.testPlayer.Answer();
        EXPECT_TRUE(w.MediaPlayer1.Playing());
        EXPECT_EQ(run.testPlayer.Opened(), (Strings{"C:\\Music\\one.mp3", "C:\\Music\\one.mp3"}));
        w.MediaPlayer1.AttachPeer(nullptr);
    }
}

TEST(OptionsPreview, TheSongTestStopsWhenTheWindowCloses) {
    for (bool accept : {false, true}) {
        Preview run;
        options::Options& w = run.Open();
        w.Dir3.SetPath("C:\\Music");
        run.Choose(w.File3, "one.mp3");
        w.Label3.Click();
        ASSERT_EQ(run.testPlayer.state, toolkit::Player::Playing);
        if (accept)
            w.Command3.Click();
        else
            w.MnuExit.Click();
        EXPECT_TRUE(w.Unloaded());
        EXPECT_EQ(run.testPlayer.calls.back(), "Stop");
        EXPECT_EQ(run.testPlayer.state, toolkit::Player::Stopped);
    }
}

}  // namespace
