// The options window's choices: the Show menu and the PNG, WebP, HEIC and AVIF check marks, off at
// creation, each inverting its own mark; loaded from the choice lines and saved as them,
// the lines of a later version and of choices not changed kept as they stood; the picture
// lists taking the files of those types with their marks.
#include <gtest/gtest.h>

#include "OptionsRun.h"

namespace {

using Strings = std::vector<std::string>;

std::string Text(const Strings& lines) { return FakeLumora::Lines(lines); }

std::vector<toolkit::MenuItem*> ChoiceItems(options::Options& w) {
    return {&w.MnuShuffle,      &w.MnuByDate,         &w.MnuOnThisDay,     &w.MnuResume,
            &w.MnuSubfolders,   &w.MnuPng,            &w.MnuWebp,          &w.MnuHeic,
            &w.MnuAvif,         &w.MnuEveryMonitor,   &w.MnuFade,          &w.MnuWholePicture,
            &w.MnuPassOverBroken, &w.MnuPortraitPairs, &w.MnuSoftBackground, &w.MnuStepKeys};
}

// The caption submenu's marks, by caption.
std::string CaptionMarks(options::Options& w) {
    std::string s;
    for (toolkit::MenuItem* item : {&w.MnuCaptionPath, &w.MnuCaptionName, &w.MnuCaptionNameAndDate, &w.MnuCaptionNone})
        s += item->Checked() ? item->Caption() + " " : "";
    return s;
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

// One caption is marked at a time, the path's at creation; each saves as its line, the
// path as none.
TEST(OptionsChoices, TheCaptionSubmenuMarksOneCaptionAndSavesItAsItsLine) {
    OptionsRun run;
    options::Options& w = run.Open();
    EXPECT_EQ(w.MnuCaption.ParentItem(), &w.MnuShow);
    EXPECT_EQ(CaptionMarks(w), "&Path ");
    const struct {
        toolkit::MenuItem* item;
        const char* marks;
        const char* line;  // after the fixed lines; empty: none
    } cases[] = {{&w.MnuCaptionName, "&Name ", "Caption=Name"},
                 {&w.MnuCaptionNameAndDate, "Name and &Date ", "Caption=NameAndDate"},
                 {&w.MnuCaptionNone, "N&one ", "Caption=None"},
                 {&w.MnuCaptionNone, "N&one ", "Caption=None"},  // again: stays marked
                 {&w.MnuCaptionPath, "&Path ", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->Caption());
        c.item->Click();
        EXPECT_EQ(CaptionMarks(w), c.marks);
        w.Saved = false;
        w.SaveOptions();
        Strings expected = {"1000", "", "0", "1000", "True", "True", "True"};
        if (*c.line) expected.push_back(c.line);
        EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text(expected));
    }
}

// The dates' choices: a file's lines mark their items, and a save writes them back.
TEST(OptionsChoices, TheDatesChoicesAndTheNameAndDateCaptionLoadFromTheirLinesAndSaveAsThem) {
    OptionsRun run;
    Strings file = kFile;
    for (const char* l : {"Caption=NameAndDate", "OnThisDay=True"}) file.push_back(l);
    run.Settings(file);
    options::Options& w = run.Open();
    EXPECT_EQ(CaptionMarks(w), "Name and &Date ");
    EXPECT_EQ(Marks(w), "O&n This Day ");
    w.MnuByDate.Click();
    w.Command1.Click();
    file.push_back("ByDate=True");
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath], Text(file));
}

TEST(OptionsChoices, TheChoicesLoadFromTheirLinesAndSaveAsThemKeepingEveryLineTheyDidNotChange) {
    OptionsRun run;
    Strings file = kFile;
    for (const char* l : {"Future=7", "Shuffle=True", "fade=1", "Subfolders=False", "EveryMonitor=True",
                          "StepKeys=True", "caption=none"})
        file.push_back(l);
    run.Settings(file);
    options::Options& w = run.Open();
    EXPECT_EQ(Marks(w), "&Shuffle &Every Monitor &Fade &Keys Step Through ");
    EXPECT_EQ(CaptionMarks(w), "N&one ");
    w.MnuShuffle.Click();
    w.MnuPng.Click();
    w.MnuResume.Click();
    w.MnuWholePicture.Click();
    w.MnuCaptionName.Click();
    w.Command1.Click();
    EXPECT_EQ(run.storage.files[OptionsRun::IniPath],
              Text({"1000", "C:\\Pics", "0", "2500", "True", "True", "True", "Future=7", "fade=1",
                    "Subfolders=False", "EveryMonitor=True", "StepKeys=True", "Caption=Name", "Resume=True",
                    "PNG=True", "WholePicture=True"}));

    // And read back by the next window.
    OptionsRun next;
    next.storage.files = run.storage.files;
    options::Options& again = next.Open();
    EXPECT_EQ(Marks(again), "&Go On Where It Stopped PNG &Every Monitor &Fade &Whole Picture &Keys Step Through ");
    EXPECT_EQ(CaptionMarks(again), "&Name ");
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

TEST(OptionsChoices, ThePictureListsTakePngWebpHeicAndAvifFilesWithTheirMarks) {
    OptionsRun run;
    run.files.files["C:\\Pics"] = {"b.jpeg", "a.jpg", "c.PNG", "d.webp", "e.bmp", "f.heic", "g.HIF", "h.heif", "i.avif"};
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
    w.MnuHeic.Click();
    EXPECT_EQ(w.File1.Items(), (Strings{"a.jpg", "b.jpeg", "f.heic", "g.HIF", "h.heif"}));
    w.MnuAvif.Click();
    EXPECT_EQ(w.File2.Pattern(), "*.jpg;*.gif;*.jpeg;*.heic;*.heif;*.hif;*.avif");
    EXPECT_EQ(w.File1.Items(), (Strings{"a.jpg", "b.jpeg", "f.heic", "g.HIF", "h.heif", "i.avif"}));
    w.MnuHeic.Click();
    w.MnuAvif.Click();
    EXPECT_EQ(w.File2.Pattern(), "*.jpg;*.gif;*.jpeg");
    EXPECT_EQ(w.File3.Pattern(), "*.MP3");
}

}  // namespace
