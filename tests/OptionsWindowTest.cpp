// The options window's controls as created and every reaction that edits them: mode
// switches, the drive, directory and file links and their failures, adds, removes,
// clears, the picture types, the duration and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "OptionsRun.h"
#include "options/Layout.h"
#include "toolkit/Frame.h"

namespace {

using Strings = std::vector<std::string>;

std::string ContainerName(const toolkit::Control& c) {
    if (c.Kind() == toolkit::ControlKind::MenuItem) {
        const auto* parent = static_cast<const toolkit::MenuItem&>(c).ParentItem();
        return parent ? parent->Name() : "";
    }
    return c.Parent() ? c.Parent()->Name() : "";
}

// The window's design, written out here on its own so that the window's layout table is
// checked against it: every control with its kind, what holds it, its box in twips
// relative to that and its caption at creation.
struct Designed {
    const char* Name;
    toolkit::ControlKind Kind;
    const char* In;  // the container, or for a menu item the menu it opens from; "" the form
    float Left, Top, Width, Height;
    const char* Caption;
};

// The mode options reach the Mode frame's inner edge, 2280 twips instead of the design's
// 2175, so that their captions fit in the system's dialog font.
constexpr float kOptionWidth = 2280;

using K = toolkit::ControlKind;
const Designed kDesign[] = {
    {"mnuFile", K::MenuItem, "", 0, 0, 0, 0, "&File"},
    {"MnuExit", K::MenuItem, "mnuFile", 0, 0, 0, 0, "E&xit"},
    {"MnuOptions", K::MenuItem, "", 0, 0, 0, 0, "&Options"},
    {"MnuType", K::MenuItem, "MnuOptions", 0, 0, 0, 0, "&Picture Types"},
    {"MnuJpg", K::MenuItem, "MnuType", 0, 0, 0, 0, "JPG"},
    {"MnuGif", K::MenuItem, "MnuType", 0, 0, 0, 0, "GIF"},
    {"MnuBmp", K::MenuItem, "MnuType", 0, 0, 0, 0, "BMP"},
    {"MnuPng", K::MenuItem, "MnuType", 0, 0, 0, 0, "PNG"},
    {"MnuWebp", K::MenuItem, "MnuType", 0, 0, 0, 0, "WebP"},
    {"MnuHeic", K::MenuItem, "MnuType", 0, 0, 0, 0, "HEIC"},
    {"MnuAvif", K::MenuItem, "MnuType", 0, 0, 0, 0, "AVIF"},
    {"MnuDuration", K::MenuItem, "MnuOptions", 0, 0, 0, 0, "&Picture Duration"},
    {"MyDuration", K::MenuItem, "MnuDuration", 0, 0, 0, 0, "700 Ms"},
    // The show's choices, a menu of their own after Options.
    {"MnuShow", K::MenuItem, "", 0, 0, 0, 0, "&Show"},
    {"MnuShuffle", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Shuffle"},
    {"MnuByDate", K::MenuItem, "MnuShow", 0, 0, 0, 0, "By &Date Taken"},
    {"MnuOnThisDay", K::MenuItem, "MnuShow", 0, 0, 0, 0, "O&n This Day"},
    {"MnuResume", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Go On Where It Stopped"},
    {"MnuSubfolders", K::MenuItem, "MnuShow", 0, 0, 0, 0, "Su&bfolders"},
    {"MnuEveryMonitor", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Every Monitor"},
    {"MnuFade", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Fade"},
    {"MnuWholePicture", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Whole Picture"},
    {"MnuPassOverBroken", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Pass Over Broken Pictures"},
    {"MnuCaption", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Caption"},
    {"MnuCaptionPath", K::MenuItem, "MnuCaption", 0, 0, 0, 0, "&Path"},
    {"MnuCaptionName", K::MenuItem, "MnuCaption", 0, 0, 0, 0, "&Name"},
    {"MnuCaptionNameAndDate", K::MenuItem, "MnuCaption", 0, 0, 0, 0, "Name and &Date"},
    {"MnuCaptionNone", K::MenuItem, "MnuCaption", 0, 0, 0, 0, "N&one"},
    {"MnuPortraitPairs", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Two Portraits Side by Side"},
    {"MnuSoftBackground", K::MenuItem, "MnuShow", 0, 0, 0, 0, "S&oft Background"},
    {"MnuStepKeys", K::MenuItem, "MnuShow", 0, 0, 0, 0, "&Keys Step Through"},
    {"SSTab1", K::TabControl, "", 0, 120, 8295, 7215, ""},
    // The pages lie on the tab control: what they hold is placed from its corner.
    {"SSTab1.Page0", K::TabPage, "SSTab1", 0, 0, 8295, 7215, "Pictures"},
    {"SSTab1.Page1", K::TabPage, "SSTab1", 0, 0, 8295, 7215, "MP3"},

    {"Frame3", K::Frame, "SSTab1.Page0", 5280, 480, 2535, 1935, "Mode"},
    {"Modes(0)", K::OptionButton, "Frame3", 240, 360, kOptionWidth, 255, "Single Directory Display"},
    {"Modes(1)", K::OptionButton, "Frame3", 240, 720, kOptionWidth, 255, "Multi-Directory Display"},
    {"Modes(2)", K::OptionButton, "Frame3", 240, 1080, kOptionWidth, 255, "Custom Image List"},
    {"Modes(3)", K::OptionButton, "Frame3", 240, 1440, kOptionWidth, 255, "Complete Drive Display"},
    {"ModeData(0)", K::Frame, "SSTab1.Page0", 240, 480, 4815, 6615, ""},
    {"Label1", K::Label, "ModeData(0)", 360, 0, 4215, 255, "Directory Location"},
    {"DirHolder", K::Label, "ModeData(0)", 0, 240, 4750, 375, ""},
    {"Drive1", K::DriveListBox, "ModeData(0)", 0, 720, 4750, 315, ""},
    {"Dir1", K::DirListBox, "ModeData(0)", 0, 1080, 4750, 2565, ""},
    {"File1", K::FileListBox, "ModeData(0)", 0, 3720, 4750, 2820, ""},
    {"ModeData(1)", K::Frame, "SSTab1.Page0", 240, 360, 4815, 6700, ""},
    {"Label4", K::Label, "ModeData(1)", 0, 120, 4695, 255, "Directory Image List"},
    {"List1", K::ListBox, "ModeData(1)", 0, 360, 4780, 1425, ""},
    {"Command2", K::Button, "ModeData(1)", 3920, 380, 855, 255, "Clear"},
    {"Drive2", K::DriveListBox, "ModeData(1)", 0, 1850, 4800, 315, ""},
    {"Dir2", K::DirListBox, "ModeData(1)", 0, 2230, 2355, 4365, ""},
    {"File2", K::FileListBox, "ModeData(1)", 2400, 2230, 2415, 4380, ""},
    {"Frame1", K::Frame, "SSTab1.Page0", 5280, 2760, 2535, 3615, "Preview"},
    {"Frame2", K::Frame, "Frame1", 120, 240, 2295, 3255, ""},
    {"Image1", K::Image, "Frame2", 0, 0, 2295, 3255, ""},
    {"Command1", K::Button, "SSTab1.Page0", 5640, 6600, 1815, 375, "Accept"},

    {"List2", K::ListBox, "SSTab1.Page1", 240, 600, 7695, 2010, ""},
    {"Command4", K::Button, "SSTab1.Page1", 7180, 615, 735, 255, "Clear"},
    {"Frame4", K::Frame, "SSTab1.Page1", 240, 2640, 6405, 735, "test Song"},
    {"Label2", K::Label, "Frame4", 120, 240, 5775, 375, ""},
    {"MediaPlayer1", K::MediaPlayer, "Frame4", 5880, 240, 495, 375, ""},
    {"Label3", K::Label, "Frame4", 5880, 120, 615, 615, ""},
    {"Command3", K::Button, "SSTab1.Page1", 6840, 2880, 1095, 375, "Accept"},
    {"Drive3", K::DriveListBox, "SSTab1.Page1", 120, 3480, 3435, 315, ""},
    {"Dir3", K::DirListBox, "SSTab1.Page1", 120, 3840, 3435, 3015, ""},
    {"File3", K::FileListBox, "SSTab1.Page1", 3600, 3495, 4515, 3405, ""},
};

TEST(OptionsWindow, BuildsEveryControlOfTheDesignAndNoOther) {
    OptionsRun run;
    options::Options w(run.saver, run.machine, run.storage);
    EXPECT_EQ(w.Style.Caption, "Options");
    EXPECT_EQ(w.Style.ClientWidth, 8370);
    EXPECT_EQ(w.Style.ClientHeight, 7395);
    EXPECT_FALSE(w.Style.Maximized);

    Strings built, designed;
    std::map<std::string, const toolkit::Control*> byName;
    for (const toolkit::Control* c : w.Controls()) {
        built.push_back(c->Name());
        byName[c->Name()] = c;
    }
    for (const Designed& d : kDesign) {
        designed.push_back(d.Name);
        SCOPED_TRACE(d.Name);
        const auto found = byName.find(d.Name);
        ASSERT_NE(found, byName.end()) << "not built";
        const toolkit::Control& c = *found->second;
        EXPECT_EQ(c.Kind(), d.Kind);
        EXPECT_EQ(ContainerName(c), d.In);
        EXPECT_EQ(c.Left(), d.Left);
        EXPECT_EQ(c.Top(), d.Top);
        EXPECT_EQ(c.Width(), d.Width);
        EXPECT_EQ(c.Height(), d.Height);
        if (d.Kind == K::TabPage) {
            EXPECT_EQ(w.SSTab1.TabCaption(d.Name == std::string("SSTab1.Page0") ? 0 : 1), d.Caption);
        } else {
            EXPECT_EQ(c.Caption(), d.Caption);
        }
    }
    std::sort(built.begin(), built.end());
    std::sort(designed.begin(), designed.end());
    EXPECT_EQ(built, designed) << "the window builds the designed controls and no other";

    // The window builds its layout table in the table's order, so that a control listed
    // later lies over an earlier one: Command2 over List1, Label3 over MediaPlayer1.
    Strings order, rows;
    for (const toolkit::Control* c : w.Controls()) order.push_back(c->Name());
    for (const options::ControlLayout& row : options::kLayout) rows.push_back(row.Name);
    EXPECT_EQ(order, rows);
    auto at = [&order](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_LT(at("List1"), at("Command2"));
    EXPECT_LT(at("MediaPlayer1"), at("Label3"));

    EXPECT_EQ(w.SSTab1.TabCount(), 2);
    // Positions inside the tab control count from its corner, through every container.
    EXPECT_EQ(w.Image1.FormLeft(), 5280 + 120);
    EXPECT_EQ(w.Image1.FormTop(), 120 + 2760 + 240);
    EXPECT_EQ(w.Label3.FormLeft(), 240 + 5880);
}

TEST(OptionsWindow, StateAtCreation) {
    OptionsRun run;
    options::Options w(run.saver, run.machine, run.storage);
    EXPECT_EQ(w.Modes.Selected(), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w.Modes(k).Enabled(), k != 3) << k;
    EXPECT_TRUE(w.ModeData(0).Visible());
    EXPECT_FALSE(w.ModeData(1).Visible());
    EXPECT_FALSE(w.ModeData(0).Border());
    EXPECT_FALSE(w.ModeData(1).Border());
    EXPECT_FALSE(w.Frame2.Border());
    EXPECT_TRUE(w.Frame1.Border());
    EXPECT_FALSE(w.Image1.Visible());
    EXPECT_EQ(w.SSTab1.Tab(), 0);
    EXPECT_TRUE(w.SSTab1.Page(0).Shown());
    EXPECT_FALSE(w.SSTab1.Page(1).Shown());
    for (toolkit::MenuItem* type : {&w.MnuJpg, &w.MnuGif, &w.MnuBmp}) EXPECT_TRUE(type->Checked()) << type->Name();
    EXPECT_EQ(w.List1.ListCount(), 0);
    EXPECT_EQ(w.List2.ListCount(), 0);
    EXPECT_EQ(w.List1.Mode(), toolkit::SelectionMode::Extended);
    EXPECT_EQ(w.List2.Mode(), toolkit::SelectionMode::Single);
    EXPECT_EQ(w.DirHolder.Caption(), "");
    EXPECT_EQ(w.Label2.Caption(), "");
    EXPECT_FALSE(w.Saved);

    // Every list starts where the process was started.
    for (toolkit::DirListBox* dir : {&w.Dir1, &w.Dir2, &w.Dir3}) EXPECT_EQ(dir->Path(), "C:\\Work");
    for (toolkit::DriveListBox* drive : {&w.Drive1, &w.Drive2, &w.Drive3}) EXPECT_EQ(drive->Drive(), "C:\\");
    EXPECT_EQ(w.File2.Pattern(), "*.jpg;*.gif;*.jpeg");
    // Their folders are listed once the load is done (here: no settings file).
    EXPECT_TRUE(run.lister.asked.empty());
    EXPECT_TRUE(w.File1.Filling());
    w.Form_Load();
    EXPECT_EQ(run.lister.asked, Strings{"C:\\Work"});
    EXPECT_EQ(w.File1.Items(), (Strings{"w1.gif", "w2.jpg"}));
    EXPECT_EQ(w.File3.Items(), Strings{"tune.MP3"});
    EXPECT_EQ(w.Dir2.Items(), (Strings{"C:\\", "C:\\Work", "C:\\Work\\Sub"}));
    for (toolkit::ListBox* list : {static_cast<toolkit::ListBox*>(&w.Dir1), static_cast<toolkit::ListBox*>(&w.File2)})
        EXPECT_FALSE(list->Filling()) << list->Name();

    // The look: the system's dialog font, but the song name in MS Sans Serif 9.75 pt.
    for (toolkit::Label* label : {&w.Label1, &w.DirHolder, &w.Label4, &w.Label3})
        EXPECT_TRUE(label->TextFont().System) << label->Name();
    EXPECT_FALSE(w.Label2.TextFont().System);
    EXPECT_EQ(w.Label2.TextFont().Name, "MS Sans Serif");
    EXPECT_EQ(w.Label2.TextFont().SizePoints, 9.75f);
    for (toolkit::Label* box : {&w.DirHolder, &w.Label2}) {
        EXPECT_TRUE(box->Border()) << box->Name();
        EXPECT_TRUE(box->HasBackColor()) << box->Name();
        EXPECT_EQ(box->BackColor(), 0xFFFFFFu) << box->Name();
    }
    EXPECT_TRUE(w.Label1.Transparent());
    EXPECT_TRUE(w.Label3.Transparent());
    EXPECT_TRUE(w.DirHolder.PathEllipsis());  // a long path is drawn with its middle elided
    EXPECT_EQ(w.DirHolder.ToolTipText(), "");
    EXPECT_EQ(w.Label1.TextAlignment(), toolkit::Alignment::Center);
    EXPECT_EQ(w.Label4.TextAlignment(), toolkit::Alignment::Center);
}

TEST(OptionsWindow, EveryModeSwitchEmptiesTheListFirstThenShowsThePageOfTheMode) {
    struct Case {
        int from, to;
        const char* label4;
        bool page0, page1;
    } cases[] = {
        {0, 1, "Directory View Listings", false, true},
        {0, 2, "Image Listings", false, true},
        {1, 2, "Image Listings", false, true},
        {2, 1, "Directory View Listings", false, true},
        {1, 0, "Directory View Listings", true, false},
        {2, 0, "Image Listings", true, false},
        {0, 3, "Directory Image List", true, false},  // complete drive: the pages stay
        {1, 3, "Directory View Listings", false, true},
    };
    for (const Case& c : cases) {
        OptionsRun run;
        options::Options& w = run.Open();
        w.Modes.Select(c.from);
        w.List1.AddItem("C:\\Pics");
        w.List1.AddItem("C:\\Work");
        // The list is empty when the page changes: emptying comes first.
        bool emptyWhenShown = true;
        struct PageWatch : toolkit::ControlPeer {
            std::function<void()> seen;
            void StateChanged(toolkit::Control&, const toolkit::ChangeNotice& n) override {
                if (n.What == toolkit::Change::Visible) seen();
            }
        } watch;
        watch.seen = [&] { emptyWhenShown = emptyWhenShown && w.List1.ListCount() == 0; };
        w.ModeData(0).AttachPeer(&watch);
        w.ModeData(1).AttachPeer(&watch);
        if (c.to == 3)
            w.Modes.Select(3);  // only code can: the option is disabled
        else
            w.Modes(c.to).UserClicked();
        w.ModeData(0).AttachPeer(nullptr);
        w.ModeData(1).AttachPeer(nullptr);

        const std::string name = std::to_string(c.from) + " to " + std::to_string(c.to);
        EXPECT_EQ(w.Modes.Selected(), c.to) << name;
        EXPECT_EQ(w.List1.ListCount(), 0) << name;
        EXPECT_TRUE(emptyWhenShown) << name;
        EXPECT_EQ(w.Label4.Caption(), c.label4) << name;
        EXPECT_EQ(w.ModeData(0).Visible(), c.page0) << name;
        EXPECT_EQ(w.ModeData(1).Visible(), c.page1) << name;
    }
}

TEST(OptionsWindow, TheUserCannotSelectCompleteDrive) {
    OptionsRun run;
    options::Options& w = run.Open();
    w.Modes(3).UserClicked();
    EXPECT_EQ(w.Modes.Selected(), 0);
}

TEST(OptionsWindow, DrivesMoveTheirDirectoryListsAndTheFileListsFollow) {
    OptionsRun run;
    options::Options& w = run.Open();
    w.Drive1.UserChose(1);
    EXPECT_EQ(w.Dir1.Path(), "D:\\Photos");  // the drive's current directory
    EXPECT_EQ(w.DirHolder.Caption(), "D:\\Photos");
    EXPECT_EQ(w.DirHolder.ToolTipText(), "D:\\Photos");  // the whole path, however it is drawn
    EXPECT_EQ(w.File1.Path(), "D:\\Photos");
    EXPECT_EQ(w.File1.Items(), Strings{"d.jpg"});

    w.Drive2.UserChose(1);  // moves nothing
    EXPECT_EQ(w.Drive2.Drive(), "D:\\");
    EXPECT_EQ(w.Dir2.Path(), "C:\\Work");
    EXPECT_EQ(w.File2.Path(), "C:\\Work");

    w.Drive3.UserChose(1);
    EXPECT_EQ(w.Dir3.Path(), "D:\\Photos");
    EXPECT_EQ(w.File3.Path(), "D:\\Photos");

    // Opening a directory entry makes it the one shown; each list moves only its own.
    w.Dir2.Open(0);
    EXPECT_EQ(w.Dir2.Path(), "C:\\");
    EXPECT_EQ(w.File2.Items(), Strings{"root.jpg"});
    EXPECT_EQ(w.Dir1.Path(), "D:\\Photos");
    EXPECT_EQ(w.DirHolder.Caption(), "D:\\Photos");
    EXPECT_TRUE(run.dialogs.messages.empty());
}

TEST(OptionsWindow, ADriveOrDirectoryThatCannotBeReadIsReportedAndTheListGoesBack) {
    struct Case {
        const char* name;
        std::function<void(options::Options&)> act;
        const char* message;
    } cases[] = {
        {"Drive1", [](options::Options& w) { w.Drive1.UserChose(1); },
         "Lumora|The drive D:\\ cannot be opened.\n\nThe device is not ready."},
        {"Drive3", [](options::Options& w) { w.Drive3.UserChose(1); },
         "Lumora|The drive D:\\ cannot be opened.\n\nThe device is not ready."},
        {"Dir1", [](options::Options& w) { w.Dir1.Open(2); },
         "Lumora|The directory C:\\Work\\Sub cannot be opened.\n\nAccess is denied."},
        {"Dir2", [](options::Options& w) { w.Dir2.Open(2); },
         "Lumora|The directory C:\\Work\\Sub cannot be opened.\n\nAccess is denied."},
        {"Dir3", [](options::Options& w) { w.Dir3.Open(2); },
         "Lumora|The directory C:\\Work\\Sub cannot be opened.\n\nAccess is denied."},
    };
    for (const Case& c : cases) {
        OptionsRun run;
        run.files.unreadable["D:\\Photos"] = "The device is not ready.";
        run.files.unreadable["C:\\Work\\Sub"] = "Access is denied.";
        options::Options& w = run.Open();
        ASSERT_EQ(w.Dir1.List(2), "C:\\Work\\Sub");
        c.act(w);
        EXPECT_EQ(run.dialogs.messages, Strings{c.message}) << c.name;
        EXPECT_EQ(run.dialogs.icons, std::vector<toolkit::MessageIcon>{toolkit::MessageIcon::Warning}) << c.name;
        for (toolkit::DriveListBox* drive : {&w.Drive1, &w.Drive2, &w.Drive3})
            EXPECT_EQ(drive->Drive(), "C:\\") << c.name << " " << drive->Name();
        for (toolkit::DirListBox* dir : {&w.Dir1, &w.Dir2, &w.Dir3}) {
            EXPECT_EQ(dir->Path(), "C:\\Work") << c.name << " " << dir->Name();
            EXPECT_EQ(dir->ListIndex(), dir->CurrentEntry()) << c.name << " " << dir->Name();
        }
        EXPECT_EQ(w.DirHolder.Caption(), "") << c.name;
        EXPECT_EQ(w.File1.Path(), "C:\\Work") << c.name;
        EXPECT_EQ(w.File3.Path(), "C:\\Work") << c.name;
    }
}

TEST(OptionsWindow, AddsDependOnTheModeAndTheButton) {
    enum Action { RightUpOnDir2, LeftUpOnDir2, MiddleUpOnDir2, DblClickFile2, DblClickFile3 };
    struct Case {
        int mode;
        Action action;
        const char* dir;  // where Dir2 and Dir3 (and so File2 and File3) are
        Strings list1, list2;
    } cases[] = {
        {1, RightUpOnDir2, "C:\\Pics", {"C:\\Pics"}, {}},
        {1, RightUpOnDir2, "C:\\", {"C:\\"}, {}},
        {2, RightUpOnDir2, "C:\\Pics", {}, {}},
        {0, RightUpOnDir2, "C:\\Pics", {}, {}},
        {1, LeftUpOnDir2, "C:\\Pics", {}, {}},
        {1, MiddleUpOnDir2, "C:\\Pics", {}, {}},
        {2, DblClickFile2, "C:\\Pics", {"C:\\Pics\\a.jpg"}, {}},
        {2, DblClickFile2, "C:\\", {"C:\\root.jpg"}, {}},
        {1, DblClickFile2, "C:\\Pics", {}, {}},
        {0, DblClickFile2, "C:\\Pics", {}, {}},
        {0, DblClickFile3, "C:\\Music", {}, {"C:\\Music\\one.mp3"}},
        {1, DblClickFile3, "C:\\", {}, {"C:\\root.mp3"}},
        {2, DblClickFile3, "C:\\Music", {}, {"C:\\Music\\one.mp3"}},
    };
    // The lists filled at once, and filled later, once the folders are read.
    for (const bool later : {false, true}) {
        for (const Case& c : cases) {
            OptionsRun run;
            run.lister.hold = later;
            options::Options& w = run.Open();
            w.Modes.Select(c.mode);
            w.Dir2.SetPath(c.dir);
            w.Dir3.SetPath(c.dir);
            run.lister.ReleaseAll();
            w.File2.SetListIndex(0);
            w.File3.SetListIndex(0);
            switch (c.action) {
            case RightUpOnDir2: w.Dir2.OnMouseUp(toolkit::RightButton, 1, 10, 10); break;  // Shift is ignored
            case LeftUpOnDir2: w.Dir2.OnMouseUp(toolkit::LeftButton, 0, 10, 10); break;
            case MiddleUpOnDir2: w.Dir2.OnMouseUp(toolkit::MiddleButton, 0, 10, 10); break;
            case DblClickFile2: w.File2.OnDblClick(); break;
            case DblClickFile3: w.File3.OnDblClick(); break;
            }
            const std::string name =
                std::to_string(c.mode) + "/" + std::to_string(c.action) + "/" + c.dir + (later ? " later" : "");
            EXPECT_EQ(w.List1.Items(), c.list1) << name;
            EXPECT_EQ(w.List2.Items(), c.list2) << name;
        }
    }
}

TEST(OptionsWindow, TheDirectoryAddedIsTheHighlightedOneAndEntriesMayRepeat) {
    OptionsRun run;
    options::Options& w = run.Open();
    w.Modes(1).UserClicked();
    auto rightUp = [&] { w.Dir2.OnMouseUp(toolkit::RightButton, 0, 0, 0); };
    rightUp();
    w.Dir2.UserSelected(0, {});  // the user highlights the root without opening it
    rightUp();
    rightUp();
    EXPECT_EQ(w.List1.Items(), (Strings{"C:\\Work", "C:\\", "C:\\"}));

    w.Modes(2).UserClicked();
    w.Dir2.SetPath("C:\\Pics");
    for (int i = 0; i < 2; ++i) {
        w.File2.SetListIndex(1);
        w.File2.OnDblClick();
    }
    EXPECT_EQ(w.List1.Items(), (Strings{"C:\\Pics\\b.jpeg", "C:\\Pics\\b.jpeg"}));
}

TEST(OptionsWindow, ADoubleClickWithoutASelectedEntryDoesNothing) {
    OptionsRun run;
    options::Options& w = run.Open();
    w.Modes(2).UserClicked();
    w.File2.OnDblClick();
    w.File3.OnDblClick();
    w.List1.OnDblClick();
    w.List2.OnDblClick();
    EXPECT_EQ(w.List1.ListCount(), 0);
    EXPECT_EQ(w.List2.ListCount(), 0);

    w.List2.AddItem("C:\\a.mp3");
    w.List2.OnDblClick();  // an entry, but none selected
    EXPECT_EQ(w.List2.Items(), Strings{"C:\\a.mp3"});
    EXPECT_TRUE(run.dialogs.messages.empty());
}

TEST(OptionsWindow, ADoubleClickRemovesTheCurrentEntryOnly) {
    OptionsRun run;
    options::Options& w = run.Open();
    w.Modes(1).UserClicked();
    for (const char* d : {"C:\\A", "C:\\B", "C:\\C", "C:\\D", "C:\\E"}) w.List1.AddItem(d);
    w.List1.UserSelected(3, {1, 3, 4});  // D current; B, D and E selected
    w.List1.OnDblClick();
    EXPECT_EQ(w.List1.Items(), (Strings{"C:\\A", "C:\\B", "C:\\C", "C:\\E"}));
    EXPECT_EQ(w.List1.SelectedIndices(), (std::vector<int>{1, 3}));  // B and E stay selected
    w.List1.OnDblClick();  // no current entry left
    EXPECT_EQ(w.List1.ListCount(), 4);

    for (const char* s : {"C:\\1.mp3", "C:\\2.mp3", "C:\\3.mp3"}) w.List2.AddItem(s);
    w.List2.UserSelected(0, {0});
    w.List2.OnDblClick();
    EXPECT_EQ(w.List2.Items(), (Strings{"C:\\2.mp3", "C:\\3.mp3"}));
}

TEST(OptionsWindow, EnterAndDeleteDoWhatTheDoubleClicksDoInEveryMode) {
    enum Target { OnFile2, OnFile3, OnList1, OnList2 };
    auto prepare = [](OptionsRun& run, int mode) -> options::Options& {
        options::Options& w = run.Open();
        w.Modes.Select(mode);
        w.Dir2.SetPath("C:\\Pics");
        w.Dir3.SetPath("C:\\Music");
        w.File2.SetListIndex(1);
        w.File3.SetListIndex(0);
        if (mode != 0) {
            for (const char* e : {"C:\\A", "C:\\B", "C:\\C"}) w.List1.AddItem(e);
            w.List1.UserSelected(1, {1});
        }
        for (const char* e : {"C:\\1.mp3", "C:\\2.mp3"}) w.List2.AddItem(e);
        w.List2.UserSelected(1, {1});
        return w;
    };
    auto list = [](options::Options& w, Target t) -> toolkit::ListBox& {
        switch (t) {
        case OnFile2: return w.File2;
        case OnFile3: return w.File3;
        case OnList1: return w.List1;
        default: return w.List2;
        }
    };
    const struct {
        Target target;
        int key;
    } keys[] = {{OnFile2, toolkit::KeyReturn}, {OnFile3, toolkit::KeyReturn}, {OnList1, toolkit::KeyDelete},
                {OnList2, toolkit::KeyDelete}};
    for (int mode = 0; mode < 3; ++mode) {
        for (const auto& k : keys) {
            const std::string name = "mode " + std::to_string(mode) + ", list " + std::to_string(k.target);
            OptionsRun byKey, byMouse;
            options::Options& keyed = prepare(byKey, mode);
            options::Options& clicked = prepare(byMouse, mode);
            EXPECT_TRUE(list(keyed, k.target).KeyDown(k.key, 0)) << name;
            list(clicked, k.target).OnDblClick();
            EXPECT_EQ(keyed.List1.Items(), clicked.List1.Items()) << name;
            EXPECT_EQ(keyed.List2.Items(), clicked.List2.Items()) << name;
        }
        // The other keys, and these with Shift or Ctrl, are the lists' own.
        OptionsRun run;
        options::Options& w = prepare(run, mode);
        const Strings list1 = w.List1.Items(), list2 = w.List2.Items();
        EXPECT_FALSE(w.File2.KeyDown(toolkit::KeyDelete, 0));
        EXPECT_FALSE(w.File3.KeyDown(toolkit::KeyReturn, toolkit::ShiftMask));
        EXPECT_FALSE(w.List1.KeyDown(toolkit::KeyReturn, 0));
        EXPECT_FALSE(w.List2.KeyDown(toolkit::KeyDelete, toolkit::CtrlMask));
        EXPECT_FALSE(w.File1.KeyDown(toolkit::KeyReturn, 0));
        EXPECT_EQ(w.List1.Items(), list1);
        EXPECT_EQ(w.List2.Items(), list2);
    }
    // What they do, once: Enter adds the picture in the custom list and the song; Delete
    // removes the current entry.
    OptionsRun run;
    options::Options& w = prepare(run, 2);
    w.File2.KeyDown(toolkit::KeyReturn, 0);
    w.File3.KeyDown(toolkit::KeyReturn, 0);
    EXPECT_EQ(w.List1.Items(), (Strings{"C:\\A", "C:\\B", "C:\\C", "C:\\Pics\\b.jpeg"}));
    EXPECT_EQ(w.List2.Items(), (Strings{"C:\\1.mp3", "C:\\2.mp3", "C:\\Music\\one.mp3"}));
    w.List1.KeyDown(toolkit::KeyDelete, 0);
    w.List2.KeyDown(toolkit::KeyDelete, 0);
    EXPECT_EQ(w.List1.Items(), (Strings{"C:\\A", "C:\\C", "C:\\Pics\\b.jpeg"}));
    EXPECT_EQ(w.List2.Items(), (Strings{"C:\\1.mp3", "C:\\Music\\one.mp3"}));
}

TEST(OptionsWindow, EscapeClosesWithoutSavingAndCtrlTabSwitchesPages) {
    OptionsRun run;
    options::Options& w = run.Open();
    EXPECT_TRUE(w.Form_KeyDown(toolkit::KeyTab, toolkit::CtrlMask));
    EXPECT_EQ(w.SSTab1.Tab(), 1);
    EXPECT_TRUE(w.Form_KeyDown(toolkit::KeyTab, toolkit::CtrlMask));
    EXPECT_EQ(w.SSTab1.Tab(), 0);  // round again
    EXPECT_TRUE(w.Form_KeyDown(toolkit::KeyTab, toolkit::CtrlMask | toolkit::ShiftMask));
    EXPECT_EQ(w.SSTab1.Tab(), 1);
    EXPECT_FALSE(w.Form_KeyDown(toolkit::KeyTab, 0));  // plain Tab moves the focus
    EXPECT_FALSE(w.Form_KeyDown(toolkit::KeyReturn, 0));
    EXPECT_FALSE(w.Form_KeyDown(toolkit::KeyEscape, toolkit::ShiftMask));
    EXPECT_FALSE(w.Unloaded());

    w.Modes(1).UserClicked();
    run.dialogs.yesNo = {true};  // close without saving the change
    EXPECT_TRUE(w.Form_KeyDown(toolkit::KeyEscape, 0));
    EXPECT_EQ(run.dialogs.questions.size(), 1u);
    EXPECT_TRUE(w.Unloaded());
    EXPECT_TRUE(run.windows.peer.destroyed);
    EXPECT_EQ(run.storage.writes, 0);
}

TEST(OptionsWindow, ClearEmptiesItsOwnListOnly) {
    OptionsRun run;
    options::Options& w = run.Open();
    w.Modes(2).UserClicked();
    w.List1.AddItem("C:\\a.jpg");
    w.List2.AddItem("C:\\a.mp3");
    w.Command2.Click();
    EXPECT_EQ(w.List1.ListCount(), 0);
    EXPECT_EQ(w.List2.ListCount(), 1);
    w.List1.AddItem("C:\\a.jpg");
    w.Command4.Click();
    EXPECT_EQ(w.List1.ListCount(), 1);
    EXPECT_EQ(w.List2.ListCount(), 0);
    EXPECT_EQ(w.Modes.Selected(), 2);
}

TEST(OptionsWindow, EachPictureTypeInvertsItsOwnCheckMark) {
    OptionsRun run;
    options::Options& w = run.Open();
    auto marks = [&] { return Strings{w.MnuJpg.Checked() ? "J" : "-", w.MnuGif.Checked() ? "G" : "-",
                                      w.MnuBmp.Checked() ? "B" : "-"}; };
    w.MnuGif.Click();
    EXPECT_EQ(marks(), (Strings{"J", "-", "B"}));
    w.MnuJpg.Click();
    w.MnuBmp.Click();
    EXPECT_EQ(marks(), (Strings{"-", "-", "-"}));  // all three may be off
    EXPECT_EQ(w.File1.Items(), (Strings{"w1.gif", "w2.jpg"}));  // the lists still list every picture
    w.MnuGif.Click();
    EXPECT_EQ(marks(), (Strings{"-", "G", "-"}));
}

TEST(OptionsWindow, ACancelKeepsTheDuration) {
    const std::string prompt = "Change Picture Duration Period|Enter how long you want each picture to be shown.  "
                               "The Time is in Mili-seconds....1000 = 1 second";
    struct Case {
        const char* name;
        Strings settings;  // none: no file
        const char* caption;
    } cases[] = {
        {"the fallback's", {}, "1000 Ms"},
        {"one from the file", {"0001", "0", "2500", "True", "True", "True"}, "2500 Ms"},
        {"a file's text that is no number", {"0001", "0", "abc", "True", "True", "True"}, "abc Ms"},
        {"a file's empty line", {"0001", "0", "", "True", "True", "True"}, " Ms"},
    };
    for (const Case& c : cases) {
        OptionsRun run;
        if (!c.settings.empty()) run.Settings(c.settings);
        options::Options& w = run.Open();
        ASSERT_EQ(w.MyDuration.Caption(), c.caption) << c.name;
        w.MyDuration.Click();  // and Cancel
        EXPECT_EQ(w.MyDuration.Caption(), c.caption) << c.name;
        EXPECT_EQ(run.dialogs.inputs, Strings{prompt}) << c.name;
        EXPECT_TRUE(run.dialogs.messages.empty()) << c.name;
    }

    // Also after a duration was typed.
    OptionsRun run;
    options::Options& w = run.Open();
    run.dialogs.answers = {std::string("1500"), std::nullopt};
    w.MyDuration.Click();
    w.MyDuration.Click();
    EXPECT_EQ(w.MyDuration.Caption(), "1500 Ms");
}

TEST(OptionsWindow, ATypedDurationIsAWholeNumberOfMillisecondsOrTheBoxComesAgain) {
    const std::string refused = "Lumora|Type the time in milliseconds, such as 5000 for five seconds: a whole number "
                                "from 1 to 2147483647.";
    struct Case {
        const char* typed;
        const char* caption;  // null: refused
    } cases[] = {
        {"2500", "2500 Ms"},
        {"1", "1 Ms"},
        {"2147483647", "2147483647 Ms"},
        {"0500", "500 Ms"},
        {"  2500 ", "2500 Ms"},  // blanks around the digits
        {"\t750\t", "750 Ms"},
        {"0", nullptr},
        {"-5", nullptr},
        {"+5", nullptr},
        {"2147483648", nullptr},  // too large
        {"99999999999999999999999", nullptr},
        {"abc", nullptr},
        {"3 seconds", nullptr},  // a number with a unit
        {"5000ms", nullptr},
        {"2.5", nullptr},
        {"25 00", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        OptionsRun run;
        options::Options& w = run.Open();
        // Refused, the box comes again; the second answer is a cancel.
        run.dialogs.answers = {std::string(c.typed), std::nullopt};
        w.MyDuration.Click();
        if (c.caption) {
            EXPECT_EQ(w.MyDuration.Caption(), c.caption) << "[" << c.typed << "]";
            EXPECT_EQ(run.dialogs.inputs.size(), 1u) << "[" << c.typed << "]";
            EXPECT_TRUE(run.dialogs.messages.empty()) << "[" << c.typed << "]";
        } else {
            EXPECT_EQ(w.MyDuration.Caption(), "1000 Ms") << "[" << c.typed << "]";
            EXPECT_EQ(run.dialogs.inputs.size(), 2u) << "[" << c.typed << "]";
            EXPECT_EQ(run.dialogs.messages, Strings{refused}) << "[" << c.typed << "]";
            EXPECT_EQ(run.dialogs.icons, std::vector<toolkit::MessageIcon>{toolkit::MessageIcon::Warning});
        }
    }

    // Refused twice, then a duration: the box comes until one is typed.
    OptionsRun run;
    options::Options& w = run.Open();
    run.dialogs.answers = {std::string("soon"), std::string(""), std::string("4000")};
    w.MyDuration.Click();
    EXPECT_EQ(w.MyDuration.Caption(), "4000 Ms");
    EXPECT_EQ(run.dialogs.inputs.size(), 3u);
    EXPECT_EQ(run.dialogs.messages.size(), 2u);
}

TEST(OptionsWindow, ExitAndEveryCloseRequestCloseTheWindowWithoutSaving) {
    for (bool exit : {true, false}) {
        OptionsRun run;
        options::Options& w = run.Open();
        w.Modes(1).UserClicked();
        w.List2.AddItem("C:\\a.mp3");
        run.dialogs.yesNo = {true};  // close without saving the changes
        if (exit)
            w.MnuExit.Click();
        else
            EXPECT_TRUE(w.RequestClose(toolkit::CloseReason::CloseCommand));
        EXPECT_TRUE(w.Unloaded());
        EXPECT_TRUE(run.windows.peer.destroyed);
        EXPECT_EQ(run.storage.writes, 0);
        EXPECT_EQ(run.dialogs.questions, Strings{std::string("Lumora|") + options::Options::CloseQuestion});
    }
}

// Changes not accepted: a close asks once whether to go without saving them, and No keeps
// the window; without changes, after Accept, or at log-off and shut-down it closes at once.
TEST(OptionsWindow, AClosingWithChangesNotAcceptedAsksFirst) {
    const struct {
        const char* what;
        std::function<void(options::Options&)> edit;
        toolkit::CloseReason reason;
        bool asks;
    } cases[] = {
        {"no change", [](options::Options&) {}, toolkit::CloseReason::CloseCommand, false},
        {"a change made and undone",
         [](options::Options& w) {
             w.MnuFade.Click();
             w.MnuFade.Click();
         },
         toolkit::CloseReason::Program, false},
        {"browsing the song folders", [](options::Options& w) { w.Dir3.SetPath("C:\\Music"); },
         toolkit::CloseReason::CloseCommand, false},
        {"a song added", [](options::Options& w) { w.List2.AddItem("C:\\a.mp3"); }, toolkit::CloseReason::Program,
         true},
        {"a check mark", [](options::Options& w) { w.MnuGif.Click(); }, toolkit::CloseReason::CloseCommand, true},
        {"another folder", [](options::Options& w) { w.Dir1.SetPath("C:\\Pics"); }, toolkit::CloseReason::TaskList,
         true},
        {"at log-off", [](options::Options& w) { w.MnuGif.Click(); }, toolkit::CloseReason::LogOff, false},
        {"at shut-down", [](options::Options& w) { w.MnuGif.Click(); }, toolkit::CloseReason::Shutdown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OptionsRun run;
        options::Options& w = run.Open();
        c.edit(w);
        // No: the window stays, with the changes.
        EXPECT_EQ(w.RequestClose(c.reason), !c.asks);
        EXPECT_EQ(run.dialogs.questions.size(), c.asks ? 1u : 0u);
        if (!c.asks) continue;
        EXPECT_FALSE(w.Unloaded());
        run.dialogs.yesNo = {true};
        EXPECT_TRUE(w.RequestClose(c.reason));
        EXPECT_EQ(run.dialogs.questions.size(), 2u);
        EXPECT_EQ(run.storage.writes, 0);
    }
    // Accept saves, and closes without a question.
    OptionsRun run;
    options::Options& w = run.Open();
    w.MnuGif.Click();
    w.Command3.Click();
    EXPECT_TRUE(w.Unloaded());
    EXPECT_TRUE(run.dialogs.questions.empty());
    EXPECT_EQ(run.storage.writes, 1);
}

// In Multi-Directory Display, Insert and the context-menu key add the highlighted folder
// as a right-button release does; in the other modes, or with Shift, they add nothing.
TEST(OptionsWindow, InsertAndTheContextMenuKeyAddAFolderAsTheRightButtonDoes) {
    for (int mode = 0; mode < 3; ++mode) {
        for (const int key : {toolkit::KeyInsert, toolkit::KeyApps}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", key " + std::to_string(key));
            OptionsRun byKey, byMouse;
            options::Options& keyed = byKey.Open();
            options::Options& clicked = byMouse.Open();
            for (options::Options* w : {&keyed, &clicked}) {
                w->Modes.Select(mode);
                w->Dir2.UserSelected(0, {});  // the root highlighted
            }
            EXPECT_TRUE(keyed.Dir2.KeyDown(key, 0));
            EXPECT_FALSE(keyed.Dir2.KeyDown(key, toolkit::ShiftMask));
            clicked.Dir2.OnMouseUp(toolkit::RightButton, 0, 0, 0);
            EXPECT_EQ(keyed.List1.Items(), clicked.List1.Items());
            EXPECT_EQ(keyed.List1.Items(), mode == 1 ? Strings{"C:\\"} : Strings{});
        }
    }
}

}  // namespace
