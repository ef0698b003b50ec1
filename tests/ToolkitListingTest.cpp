// Directory and file lists filled from a folder listed in the background: the parts
// sorted in as they come and shown when the lister asks, the selection kept on its
// entry, one pass for lists that show one folder, a folder left while it lists abandoned,
// and the event rules as for a list filled at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeFolderLister.h"
#include "toolkit/DirListBox.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kPictures = "*.jpg;*.gif;*.jpeg";

struct ToolkitListing : ::testing::Test {
    FakeFileSystem fs;
    FakeFolderLister lister{fs};
    toolkit::Form form;

    ToolkitListing() {
        fs.dirs["C:\\"] = {"B", "a", "C"};
        fs.files["C:\\"] = {"root.jpg"};
        fs.files["C:\\P"] = {"d.jpg", "B.jpg", "notes.txt", "a.gif", "E.jpeg", "c.JPG"};
        fs.dirs["C:\\P"] = {"z", "Y"};
        fs.files["C:\\Q"] = {"q.jpg"};
        lister.hold = true;
    }
};

// A directory list and the file list that follows it, as a window links them.
struct Linked {
    toolkit::SharedLister shared;
    toolkit::DirListBox dir;
    toolkit::FileListBox file;
    Linked(ToolkitListing& d, const std::string& start)
        : shared(d.lister), dir(d.form, "Dir1", d.fs, shared, start), file(d.form, "File1", shared, kPictures, start) {
        dir.OnChange = [this] { file.SetPath(dir.Path()); };
    }
};

TEST_F(ToolkitListing, PartsAreSortedInAsTheyComeShownWhenAskedAndTheSelectionStaysOnItsEntry) {
    toolkit::FileListBox list(form, "File1", lister, kPictures, "C:\\P");
    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    EXPECT_TRUE(list.Filling());
    EXPECT_EQ(list.ListCount(), 0);

    ASSERT_TRUE(lister.Give("C:\\P", 2, 0, false));  // d.jpg, B.jpg: kept back
    EXPECT_EQ(list.ListCount(), 0);
    ASSERT_TRUE(lister.Give("C:\\P", 2, 0));  // notes.txt, a.gif: all so far shown, sorted
    EXPECT_EQ(list.Items(), (Strings{"a.gif", "B.jpg", "d.jpg"}));

    list.UserSelected(2, {});  // d.jpg, while the list still fills
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(lister.Release("C:\\P"));
    EXPECT_FALSE(list.Filling());
    EXPECT_EQ(list.Items(), (Strings{"a.gif", "B.jpg", "c.JPG", "d.jpg", "E.jpeg"}));
    EXPECT_EQ(list.Text(), "d.jpg");
    EXPECT_EQ(list.ListIndex(), 3);
    EXPECT_EQ(clicks, 1) << "entries coming in raise nothing";

    // Filled, the list keeps the rules of a list filled at once.
    list.SetListIndex(0);
    EXPECT_EQ(clicks, 2);
    list.SetPath("C:\\P");  // afresh, the selection cleared
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(lister.asked, (Strings{"C:\\P", "C:\\P"}));
    ASSERT_TRUE(lister.Release("C:\\P"));
    EXPECT_EQ(list.ListCount(), 5);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ToolkitListing, ADirectoryListShowsTheWayDownAtOnceAndItsSubdirectoriesAsTheyCome) {
    toolkit::DirListBox dir(form, "Dir1", fs, lister, "C:\\P");
    EXPECT_EQ(dir.Items(), (Strings{"C:\\", "C:\\P"}));
    EXPECT_EQ(dir.Text(), "C:\\P");  // the directory shown is highlighted before anything came
    ASSERT_TRUE(lister.Give("C:\\P", 0, 1));
    EXPECT_EQ(dir.Items(), (Strings{"C:\\", "C:\\P", "C:\\P\\z"}));
    ASSERT_TRUE(lister.Release("C:\\P"));
    EXPECT_EQ(dir.Items(), (Strings{"C:\\", "C:\\P", "C:\\P\\Y", "C:\\P\\z"}));
    EXPECT_EQ(dir.Text(), "C:\\P");

    // The change event comes with the path, before the folder is listed, every time.
    int changes = 0;
    dir.OnChange = [&] { ++changes; };
    ASSERT_TRUE(dir.SetPath("C:\\"));
    ASSERT_TRUE(dir.SetPath("C:\\"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(dir.Items(), Strings{"C:\\"});
    EXPECT_FALSE(dir.SetPath("C:\\Missing"));  // checked at once, without a listing
    EXPECT_EQ(changes, 2);
    lister.ReleaseAll();
    EXPECT_EQ(dir.Items(), (Strings{"C:\\", "C:\\a", "C:\\B", "C:\\C"}));
    EXPECT_EQ(lister.Abandoned(), 1);  // the first C:\ gave way to the second
}

TEST_F(ToolkitListing, ADirectoryListAndItsFileListReadTheirFolderInOnePass) {
    Linked lists(*this, "C:\\");
    EXPECT_EQ(lister.asked, Strings{"C:\\"});
    ASSERT_TRUE(lists.dir.SetPath("C:\\P"));
    EXPECT_EQ(lister.asked, (Strings{"C:\\", "C:\\P"}));
    ASSERT_TRUE(lister.Release("C:\\P"));
    EXPECT_EQ(lists.dir.Items(), (Strings{"C:\\", "C:\\P", "C:\\P\\Y", "C:\\P\\z"}));
    EXPECT_EQ(lists.file.Items(), (Strings{"a.gif", "B.jpg", "c.JPG", "d.jpg", "E.jpeg"}));
    EXPECT_FALSE(lists.dir.Filling());
    EXPECT_FALSE(lists.file.Filling());
}

TEST_F(ToolkitListing, GoingToAnotherFolderWhileOneListsAbandonsItAndOnlyTheSecondsEntriesArrive) {
    Linked lists(*this, "C:\\");
    ASSERT_TRUE(lister.Release("C:\\"));
    ASSERT_TRUE(lists.dir.SetPath("C:\\P"));
    ASSERT_TRUE(lister.Give("C:\\P", 3, 1));
    EXPECT_EQ(lists.file.Items(), (Strings{"B.jpg", "d.jpg"}));

    ASSERT_TRUE(lists.dir.SetPath("C:\\Q"));  // before C:\P is done
    EXPECT_EQ(lister.Running(), Strings{"C:\\Q"});
    EXPECT_EQ(lister.Abandoned(), 1);
    EXPECT_EQ(lists.file.ListCount(), 0);
    EXPECT_EQ(lists.dir.Items(), (Strings{"C:\\", "C:\\Q"}));
    EXPECT_FALSE(lister.Give("C:\\P", 1, 0)) << "a listing abandoned gives nothing more";
    lister.ReleaseAll();
    EXPECT_EQ(lists.file.Items(), Strings{"q.jpg"});
    EXPECT_EQ(lists.dir.Items(), (Strings{"C:\\", "C:\\Q"}));
}

TEST_F(ToolkitListing, AListJoiningAFolderBeingListedGetsWhatCameSoFarThenTheRest) {
    toolkit::SharedLister shared(lister);
    toolkit::FileListBox pictures(form, "File1", shared, kPictures, "C:\\P");
    ASSERT_TRUE(lister.Give("C:\\P", 4, 0));
    toolkit::FileListBox texts(form, "File2", shared, "*.txt", "C:\\P");
    EXPECT_EQ(texts.Items(), Strings{"notes.txt"});
    EXPECT_TRUE(texts.Filling());
    ASSERT_TRUE(lister.Release("C:\\P"));
    EXPECT_EQ(lister.asked, Strings{"C:\\P"});
    EXPECT_EQ(pictures.Items(), (Strings{"a.gif", "B.jpg", "c.JPG", "d.jpg", "E.jpeg"}));
    EXPECT_FALSE(texts.Filling());

    // Once it is done, the folder asked for again is read afresh.
    texts.SetPath("C:\\P");
    EXPECT_EQ(lister.asked, (Strings{"C:\\P", "C:\\P"}));
}

TEST_F(ToolkitListing, WhileHeldNothingIsListedAndStartListsOnlyWhereTheListsAreThen) {
    toolkit::SharedLister shared(lister, true);
    toolkit::FileListBox list(form, "File1", shared, kPictures, "C:\\");
    toolkit::FileListBox other(form, "File2", shared, kPictures, "C:\\");
    list.SetPath("C:\\P");
    list.SetPath("C:\\Q");
    other.SetPath("C:\\Q");
    EXPECT_TRUE(lister.asked.empty());
    shared.Start();
    EXPECT_EQ(lister.asked, Strings{"C:\\Q"});
    lister.ReleaseAll();
    EXPECT_EQ(list.Items(), Strings{"q.jpg"});
    EXPECT_EQ(other.Items(), Strings{"q.jpg"});
}

}  // namespace
