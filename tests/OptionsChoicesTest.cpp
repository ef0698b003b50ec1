// The options window's choices: the Show menu and the PNG and WebP check marks, off at
// creation, each inverting its own mark; loaded from the choice lines and saved as them,
// the lines of a later version and of choices not changed kept as they stood; the picture
// lists taking PNG and WebP files with their marks.
#include <gtest/gtest.h>

#include "OptionsRun.h"

namespace {

using Strings = std::vector<std::string>;

std::string Text(const Strings& lines) { return FakeLumora::Lines(lines); }

std::vector<toolkit::MenuItem*> ChoiceItems(options::Options& w) {
    return {&w.MnuShuffle, &w.MnuResume, &w.MnuSubfolders, &w.MnuPng, &w.MnuWebp, &w.MnuEveryMonitor, &w.MnuFade};
}

std::string Marks(options::Options& w) {
    std::string s;
    for (toolkit::MenuItem* item : ChoiceItems(w)) s += item->Checked() ? item->Caption() + " " : "";
    return s;
}

const Strings kFile{"1000", "C:\\Pics", "0", "2500", "True", "True", "True"};

TEST(OptionsChoices, EveryChoiceIsOffAtCreationAndEachClickInvertsItsOwnMark) {
    OptionsRun run;
    options::Options& w = run.Open();
    EXPECT_EQ(Marks(w), "");
    EXPECT_EQ(w.MnuShow.Caption(), "&Show");
    EXPECT_EQ(w.MnuShow.ParentItem(), nullptr);
    EXPECT_EQ(w.MnuPng.ParentItem(), &w.MnuType);
    for (toolkit::MenuItem* item : ChoiceItems(w)) {
        SCOPED_TRACE(item->Name());
        item->Click();
        EXPECT_EQ(Marks(w), item->Caption() + " ");
        item->Click();
        EXPECT_EQ(Marks(w), "");
    }
    for (toolkit::MenuItem* type : {&w.MnuJpg, &w.MnuGif, &w.MnuBmp}) EXPECT_TRUE(type->Checked());
}

TEST(OptionsChoices, TheChoicesLoadFromTheirLinesAndSaveAsThemKeepingEveryLineTheyDidNotChange) {
    OptionsRun run;
    Strings file = kFile;
    for (const char* l : {"Future=7", "Shuffle=True", "fade=1", "Subfolders=False", "EveryMonitor=True"})
        file.push_back(l);
    run.Settings(file);
    options::Options& w = run.Open();
    EXPECT_EQ(Marks(w), "&Shuffle &Every Monitor &Fade ");
    w.MnuShuffle.Click();
    w.MnuPng.Click();
    w.MnuResume.Click();
    w.Command1.Click();
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath],
              Text({"1000", "C:\\Pics", "0", "2500", "True", "True", "True", "Future=7", "fade=1",
                    "Subfolders=False", "EveryMonitor=True", "Resume=True", "PNG=True"}));

    // And read back by the next window.
    OptionsRun next;
    next.storage.files = run.storage.files;
    EXPECT_EQ(Marks(next.Open()), "&Go On Where It Stopped PNG &Every Monitor &Fade ");
}

TEST(OptionsChoices, AChoiceValueThisVersionDoesNotTakeIsShownOffAndKeptAsItStood) {
    OptionsRun run;
    Strings file = kFile;
    for (const char* l : {"PNG=yes", "Shuffle=on", "Fade=True"}) file.push_back(l);
    run.Settings(file);
    options::Options& w = run.Open();
    EXPECT_EQ(Marks(w), "&Fade ");
    w.Command1.Click();
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text(file));
}

TEST(OptionsChoices, AFallbackStillShowsTheChoicesAndKeepsTheirLines) {
    // The folder is gone: the window falls back, silently, as it does without a file.
    OptionsRun run;
    run.Settings({"1000", "C:\\Gone", "0", "2500", "True", "True", "True", "Shuffle=True", "PNG=yes", "Later=x"});
    options::Options& w = run.Open();
    EXPECT_EQ(w.MyDuration.Caption(), "1000 Ms");
    EXPECT_EQ(Marks(w), "&Shuffle ");
    EXPECT_TRUE(run.dialogs.messages.empty());
    w.Command1.Click();
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath],
              Text({"1000", "", "0", "1000", "True", "True", "True", "Shuffle=True", "PNG=yes", "Later=x"}));
}

TEST(OptionsChoices, ThePictureListsTakePngAndWebpFilesWithTheirMarks) {
    OptionsRun run;
    run.files.files["C:\\Pics"] = {"b.jpeg", "a.jpg", "c.PNG", "d.webp", "e.bmp"};
    Strings file = kFile;
    file.push_back("WebP=True");
    run.Settings(file);
    options::Options& w = run.Open();
    EXPECT_EQ(w.File1.Items(), (Strings{"a.jpg", "b.jpeg", "d.webp"}));
    EXPECT_EQ(w.File2.Pattern(), "*.jpg;*.gif;*.jpeg;*.webp");
    w.MnuPng.Click();
    EXPECT_EQ(w.File1.Items(), (Strings{"a.jpg", "b.jpeg", "c.PNG", "d.webp"}));
    w.MnuWebp.Click();
    w.MnuPng.Click();
    EXPECT_EQ(w.File1.Items(), (Strings{"a.jpg", "b.jpeg"}));
    EXPECT_EQ(w.File2.Pattern(), "*.jpg;*.gif;*.jpeg");
    EXPECT_EQ(w.File3.Pattern(), "*.MP3");
}

}  // namespace
