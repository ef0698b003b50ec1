// The options window over folders that list in the background, held in the test's hand:
// the load reads each folder once and only where its lists end, nothing of the folders is
// needed before the window shows, and what the handlers do with a list comes out the same
// as when it filled at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "OptionsRun.h"

namespace {

using Strings = std::vector<std::string>;

TEST(OptionsListing, TheLoadListsEachFolderOnceWhereItsListsEnd) {
    struct Case {
        const char* name;
        std::optional<Strings> file;
        Strings asked;
        Strings file1;  // once everything is given
    } cases[] = {
        {"no file: every list where the process started", std::nullopt, {"C:\\Work"}, {"w1.gif", "w2.jpg"}},
        {"a folder, and the other lists at the root",
         Strings{"1000", "C:\\Pics", "0", "2500", "True", "True", "True"}, {"C:\\Pics", "C:\\"},
         {"a.jpg", "b.jpeg"}},
        {"the folder's file list takes PNG files too",
         Strings{"1000", "C:\\Pics", "0", "2500", "True", "True", "True", "PNG=True"}, {"C:\\Pics", "C:\\"},
         {"a.jpg", "b.jpeg", "c.png"}},
        {"multi-directory: Dir1 goes to the root as well",
         Strings{"0100", "1", "C:\\Pics", "0", "2500", "True", "True", "True"}, {"C:\\"}, {"root.jpg"}},
    };
    for (const Case& c : cases) {
        OptionsRun run;
        run.files.files["C:\\Pics"].push_back("c.png");
        run.lister.hold = true;
        if (c.file) run.Settings(*c.file);
        options::Options& w = run.Open();
        EXPECT_EQ(run.lister.asked, c.asked) << c.name;
        // What the load sets is there before any folder is read.
        EXPECT_EQ(w.File1.ListCount(), 0) << c.name;
        EXPECT_TRUE(w.File1.Filling()) << c.name;
        EXPECT_EQ(w.DirHolder.Caption(), c.file ? w.Dir1.Path() : "") << c.name;
        EXPECT_EQ(w.Dir1.Text(), w.Dir1.Path()) << c.name;
        run.lister.ReleaseAll();
        EXPECT_EQ(w.File1.Items(), c.file1) << c.name;
        EXPECT_EQ(run.lister.asked, c.asked) << c.name << ": nothing read twice";
        for (toolkit::ListBox* list : std::initializer_list<toolkit::ListBox*>{&w.Dir1, &w.File1, &w.Dir2, &w.File2,
                                                                               &w.Dir3, &w.File3})
            EXPECT_FALSE(list->Filling()) << c.name << " " << list->Name();
    }
}

TEST(OptionsListing, APictureChosenWhileItsListFillsIsTheOneAddedAndPreviewed) {
    OptionsRun run;
    run.lister.hold = true;
    options::Options& w = run.Open();
    run.lister.ReleaseAll();
    w.Modes(2).UserClicked();
    ASSERT_TRUE(w.Dir2.SetPath("C:\\Pics"));
    ASSERT_TRUE(run.lister.Give("C:\\Pics", 1, 0));  // b.jpeg
    ASSERT_EQ(w.File2.Items(), Strings{"b.jpeg"});
    w.File2.UserSelected(0, {});
    EXPECT_EQ(w.Image1.PicturePath(), "C:\\Pics\\b.jpeg");
    ASSERT_TRUE(run.lister.Release("C:\\Pics"));  // a.jpg comes before it
    EXPECT_EQ(w.File2.Items(), (Strings{"a.jpg", "b.jpeg"}));
    w.File2.OnDblClick();
    EXPECT_EQ(w.List1.Items(), Strings{"C:\\Pics\\b.jpeg"});
}

TEST(OptionsListing, AnotherDirectoryWhileOneListsAbandonsItAndTheLabelAndFileListFollowAtOnce) {
    OptionsRun run;
    run.lister.hold = true;
    options::Options& w = run.Open();
    run.lister.ReleaseAll();
    ASSERT_TRUE(w.Dir1.SetPath("C:\\Pics"));
    ASSERT_TRUE(w.Dir1.SetPath("C:\\Music"));
    EXPECT_EQ(run.lister.Running(), Strings{"C:\\Music"});
    EXPECT_EQ(run.lister.Abandoned(), 1);
    EXPECT_EQ(w.DirHolder.Caption(), "C:\\Music");
    EXPECT_EQ(w.File1.Path(), "C:\\Music");
    run.lister.ReleaseAll();
    EXPECT_TRUE(w.File1.Items().empty());
    EXPECT_EQ(w.File3.Path(), "C:\\Work");
}

}  // namespace
