// The toolkit's controls: list selection and change notices, containers, option groups,
// tabs, and the drive and directory lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "toolkit/DirListBox.h"
#include "toolkit/DriveListBox.h"
#include "toolkit/Form.h"
#include "toolkit/Frame.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/OptionGroup.h"
#include "toolkit/Timer.h"

namespace {

using Strings = std::vector<std::string>;

// Every kind of change by its name; a kind added to toolkit::Change and not here stops
// the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
const char* ChangeName(toolkit::Change what) {
    switch (what) {
    case toolkit::Change::Items: return "Items";
    case toolkit::Change::ItemsMerged: return "ItemsMerged";
    case toolkit::Change::ItemAdded: return "ItemAdded";
    case toolkit::Change::ItemRemoved: return "ItemRemoved";
    case toolkit::Change::Selection: return "Selection";
    case toolkit::Change::Caption: return "Caption";
    case toolkit::Change::Bounds: return "Bounds";
    case toolkit::Change::Visible: return "Visible";
    case toolkit::Change::Enabled: return "Enabled";
    case toolkit::Change::Checked: return "Checked";
    case toolkit::Change::Look: return "Look";
    case toolkit::Change::Picture: return "Picture";
    case toolkit::Change::NextPicture: return "NextPicture";
    case toolkit::Change::Interval: return "Interval";
    case toolkit::Change::Filling: return "Filling";
    }
    return "?";
}
#pragma GCC diagnostic pop

// Records every notice a control sends, as "Name:What[index]".
struct NoticeLog : toolkit::ControlPeer {
    Strings notices;
    void StateChanged(toolkit::Control& c, const toolkit::ChangeNotice& n) override {
        std::string s = c.Name() + ":" + ChangeName(n.What);
        if (n.Index >= 0) s += "[" + std::to_string(n.Index) + "]";
        notices.push_back(s);
    }
    void Watch(std::initializer_list<toolkit::Control*> controls) {
        for (auto* c : controls) c->AttachPeer(this);
    }
};

TEST(ToolkitControls, ListNoticesNameTheRowAndRemovalKeepsTheSelectedEntries) {
    toolkit::Form form;
    toolkit::ListBox list(form, "List1", nullptr, toolkit::SelectionMode::Extended);
    NoticeLog log;
    log.Watch({&list});
    for (const char* e : {"a", "b", "c", "d", "e"}) list.AddItem(e);
    EXPECT_EQ(log.notices, (Strings{"List1:ItemAdded[0]", "List1:ItemAdded[1]", "List1:ItemAdded[2]",
                                    "List1:ItemAdded[3]", "List1:ItemAdded[4]"}));

    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    list.UserSelected(3, {1, 3, 4});  // d current, b d e selected
    EXPECT_EQ(clicks, 1);
    log.notices.clear();

    list.RemoveItem(2);  // c: everything after moves up, the selection with it
    EXPECT_EQ(log.notices, Strings{"List1:ItemRemoved[2]"});
    EXPECT_EQ(list.Items(), (Strings{"a", "b", "d", "e"}));
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Text(), "d");
    EXPECT_EQ(list.SelectedIndices(), (std::vector<int>{1, 2, 3}));

    list.RemoveItem(list.ListIndex());  // the current entry: the others stay selected
    EXPECT_EQ(list.Items(), (Strings{"a", "b", "e"}));
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.SelectedIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(clicks, 1);  // removing raises nothing

    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_TRUE(list.SelectedIndices().empty());

    // Many at once: appended in order with one notice; the selection stays.
    list.AddItem("a");
    list.UserSelected(0, {0});
    log.notices.clear();
    list.AddItems({"b", "c", "b"});
    list.AddItems({});
    EXPECT_EQ(log.notices, Strings{"List1:Items"});
    EXPECT_EQ(list.Items(), (Strings{"a", "b", "c", "b"}));
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(list.SelectedIndices(), std::vector<int>{0});
}

TEST(ToolkitControls, ImagesAndTimersNameWhatChanged) {
    struct Pictures : toolkit::PictureSource {
        toolkit::PictureSize ReadSize(const std::string&) override { return {10, 10, {}}; }
    } pictures;
    toolkit::Form form;
    toolkit::Image image(form, "Image1", pictures);
    toolkit::Timer timer(form, "Timer1");
    NoticeLog log;
    log.Watch({&image, &timer});
    image.SetNextPicture("C:\\b.jpg", 100, 100);
    image.LoadPicture("C:\\a.jpg");
    timer.SetInterval(500);
    EXPECT_EQ(log.notices, (Strings{"Image1:NextPicture", "Image1:Picture", "Image1:Bounds", "Timer1:Interval"}));
}

TEST(ToolkitControls, ContainersCarryVisibilityAndEnabledStateToTheirChildren) {
    toolkit::Form form;
    toolkit::Frame outer(form, "Frame1");
    toolkit::Frame inner(form, "Frame2", &outer, false);
    toolkit::Label label(form, "Label1", &inner);
    outer.SetBounds(100, 200, 1000, 1000);
    inner.SetBounds(10, 20, 500, 500);
    label.SetBounds(1, 2, 30, 40);
    EXPECT_EQ(label.FormLeft(), 111);
    EXPECT_EQ(label.FormTop(), 222);

    NoticeLog log;
    log.Watch({&outer, &inner, &label});
    outer.SetVisible(false);
    EXPECT_EQ(log.notices, (Strings{"Frame1:Visible", "Frame2:Visible", "Label1:Visible"}));
    EXPECT_TRUE(label.Visible());
    EXPECT_FALSE(label.Shown());
    outer.SetVisible(true);
    EXPECT_TRUE(label.Shown());

    log.notices.clear();
    inner.SetEnabled(false);
    EXPECT_EQ(log.notices, (Strings{"Frame2:Enabled", "Label1:Enabled"}));
    EXPECT_TRUE(label.Enabled());
    EXPECT_FALSE(label.Usable());
    EXPECT_TRUE(outer.Usable());
}

TEST(ToolkitControls, OptionGroupRaisesOnceForANewSelectionAndNeverForTheSameOne) {
    toolkit::Form form;
    toolkit::Frame frame(form, "Frame3");
    toolkit::OptionGroup modes(form, "Modes", 4, 0, &frame);
    modes(3).SetEnabled(false);
    std::vector<int> clicks;
    modes.OnClick = [&](int k) { clicks.push_back(k); };
    EXPECT_EQ(modes(2).Name(), "Modes(2)");
    EXPECT_TRUE(modes(0).Value());

    modes(0).UserClicked();  // already selected
    modes(2).UserClicked();
    modes(2).UserClicked();
    modes(3).UserClicked();  // disabled: the user cannot select it
    EXPECT_EQ(clicks, (std::vector<int>{2}));
    modes.Select(3);         // code can
    EXPECT_EQ(clicks, (std::vector<int>{2, 3}));
    EXPECT_TRUE(modes(3).Value());
    EXPECT_FALSE(modes(2).Value());

    frame.SetEnabled(false);  // a disabled frame disables its options
    modes(1).UserClicked();
    EXPECT_EQ(modes.Selected(), 3);
}

TEST(ToolkitControls, TabsShowOnlyTheCurrentPagesControls) {
    toolkit::Form form;
    toolkit::TabControl tabs(form, "SSTab1", {"Pictures", "MP3"});
    toolkit::Label onFirst(form, "A", &tabs.Page(0));
    toolkit::Label onSecond(form, "B", &tabs.Page(1));
    tabs.SetBounds(0, 120, 8295, 7215);
    onSecond.SetBounds(240, 600, 10, 10);
    EXPECT_EQ(onSecond.FormTop(), 720);  // relative to the tab control's corner
    EXPECT_TRUE(onFirst.Shown());
    EXPECT_FALSE(onSecond.Shown());
    std::vector<int> previous;
    tabs.OnClick = [&](int p) { previous.push_back(p); };
    tabs.SetTab(1);
    tabs.SetTab(1);
    EXPECT_FALSE(onFirst.Shown());
    EXPECT_TRUE(onSecond.Shown());
    EXPECT_EQ(previous, std::vector<int>{0});
}

struct Disk : FakeFileSystem {
    Disk() {
        dirs["C:\\"] = {"Windows", "Pics"};
        dirs["C:\\Pics"] = {"2019", "b", "A"};
        dirs["C:\\Pics\\2019"] = {};
        dirs["D:\\"] = {};
        drives = {"C:\\", "D:\\", "E:\\"};
        labels["C:\\"] = "System";
        unreadable["E:\\"] = "The device is not ready.";
        unreadable["C:\\Secret"] = "Access is denied.";
        dirs["C:\\Secret"] = {};
        driveDirs["D:\\"] = "D:\\";
    }
};

TEST(ToolkitControls, DirectoryListShowsTheWayDownThenTheSubdirectories) {
    Disk disk;
    toolkit::Form form;
    toolkit::DirListBox dir(form, "Dir1", disk, "C:\\Pics\\");
    EXPECT_EQ(dir.Path(), "C:\\Pics");
    EXPECT_EQ(dir.Items(), (Strings{"C:\\", "C:\\Pics", "C:\\Pics\\2019", "C:\\Pics\\A", "C:\\Pics\\b"}));
    EXPECT_EQ(dir.CurrentEntry(), 1);
    EXPECT_EQ(dir.ListIndex(), 1);  // the directory shown is highlighted
    EXPECT_EQ(std::vector<int>({dir.Depth(0), dir.Depth(1), dir.Depth(2), dir.Depth(4)}),
              std::vector<int>({0, 1, 2, 2}));
    EXPECT_EQ(dir.EntryName(0), "C:\\");
    EXPECT_EQ(dir.EntryName(3), "A");

    int changes = 0;
    dir.OnChange = [&] { ++changes; };
    EXPECT_TRUE(dir.SetPath("C:\\Pics"));  // the same directory still raises the change
    EXPECT_TRUE(dir.SetPath("C:\\"));
    EXPECT_EQ(dir.Items(), (Strings{"C:\\", "C:\\Pics", "C:\\Windows"}));
    EXPECT_EQ(changes, 2);

    std::string reason;
    EXPECT_FALSE(dir.SetPath("C:\\Secret", &reason));
    EXPECT_EQ(reason, "Access is denied.");
    EXPECT_EQ(dir.Path(), "C:\\");
    EXPECT_EQ(changes, 2);

    Strings failures;
    dir.OnOpenFailed = [&](const std::string& d, const std::string& r) { failures.push_back(d + ": " + r); };
    dir.AddItem("C:\\Secret");  // as if it were listed
    dir.UserSelected(3, {});
    dir.Open(3);
    EXPECT_EQ(failures, Strings{"C:\\Secret: Access is denied."});
    EXPECT_EQ(dir.ListIndex(), 0);  // back on the directory shown
    dir.Open(1);
    EXPECT_EQ(dir.Path(), "C:\\Pics");
    EXPECT_EQ(changes, 3);
}

TEST(ToolkitControls, LettersTypedInADirectoryListMoveToTheNextFolderOfThatName) {
    Disk disk;
    disk.dirs["C:\\Pics"] = {"Beach", "bay", "Autumn", "Boats", "Ålesund", "Ärø"};
    toolkit::Form form;
    toolkit::DirListBox dir(form, "Dir1", disk, "C:\\Pics");
    // C:\, Pics, then Autumn, bay, Beach, Boats, Ärø, Ålesund (names, case ignored).
    ASSERT_EQ(dir.EntryName(3), "bay");
    int clicks = 0;
    dir.OnClick = [&] { ++clicks; };
    struct Case {
        const char* typed;
        const char* highlighted;
    } cases[] = {
        {"b", "bay"},      // the next folder with that letter
        {"b", "Beach"},    // again: the one after
        {"bb", "Boats"},   // the same letter again steps on too
        {"bbb", "bay"},    // round to the top
        {"bo", "Boats"},   // more letters: the next name that starts with them
        {"boa", "Boats"},  // still fits: it stays
        {"P", "Pics"},     // the entries on the way down are folders too
        {"c", "C:\\"},
        {"Å", "Ålesund"},  // beyond ASCII, as typed
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(dir.TypeAhead(c.typed)) << c.typed;
        EXPECT_EQ(dir.EntryName(dir.ListIndex()), c.highlighted) << c.typed;
    }
    EXPECT_EQ(clicks, 8);  // one for each move: "boa" moved nothing
    EXPECT_FALSE(dir.TypeAhead("x"));
    EXPECT_FALSE(dir.TypeAhead("boaz"));
    EXPECT_FALSE(dir.TypeAhead(""));
    EXPECT_EQ(dir.EntryName(dir.ListIndex()), "Ålesund");
    EXPECT_EQ(dir.Path(), "C:\\Pics");  // nothing was opened
}

TEST(ToolkitControls, DriveListNamesDrivesByLetterAndLabelAndRaisesOnlyForAnotherDrive) {
    Disk disk;
    toolkit::Form form;
    toolkit::DriveListBox drive(form, "Drive1", disk, "c:\\Pics");
    EXPECT_EQ(drive.Items(), (Strings{"c: [System]", "d:", "e:"}));
    EXPECT_EQ(drive.Drive(), "C:\\");
    int changes = 0;
    drive.OnChange = [&] { ++changes; };
    drive.UserChose(0);
    EXPECT_EQ(changes, 0);
    drive.UserChose(2);
    EXPECT_EQ(drive.Drive(), "E:\\");
    EXPECT_EQ(changes, 1);
    drive.RestoreDrive("C:\\Pics");
    EXPECT_EQ(drive.Drive(), "C:\\");
    EXPECT_EQ(changes, 1);
}

}  // namespace
