// The real child controls against real windows, on one fixture form that holds a control
// of each kind: each binding creates its control when it is first shown, mirrors the
// toolkit's state into it without echo, and turns real input into the toolkit's events.
// Also the input box, keyboard navigation, and the layout in twips at 96 and 144 DPI.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "tests/FakeFolderLister.h"
#include "toolkit/Button.h"
#include "toolkit/DirListBox.h"
#include "toolkit/DriveListBox.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"
#include "toolkit/Frame.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/MediaPlayer.h"
#include "toolkit/Menu.h"
#include "toolkit/OptionGroup.h"
#include "win32/platform/ControlNames.h"
#include "win32/platform/WinDialogs.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinWindowSystem.h"
#include "WindowTesting.h"

namespace {

using testpump::CaptureClient;
using testpump::Pump;
using testpump::PumpUntil;

// A player that plays nothing: the face is what is tested, with the play state the test
// gives it.
struct SilentPlayers : toolkit::PlayerFactory {
    struct Silent : toolkit::Player {
        int state = Stopped;
        int PlayState() override { return state; }
        bool SetFileName(const std::string&) override { return false; }
        bool Play() override { return false; }
        void Stop() override {}
        void Become(int s) {
            const int old = state;
            state = s;
            if (PlayStateChange) PlayStateChange(old, s);
        }
    };
    Silent* last = nullptr;  // the player made last
    std::unique_ptr<toolkit::Player> CreatePlayer() override {
        auto player = std::make_unique<Silent>();
        last = player.get();
        return player;
    }
};

// The options window in miniature: a menu, a tab control with two pages, frames with and
// without border, option buttons, lists of every kind, a button over a list's corner,
// labels, and a hidden data list.
struct ControlsForm : toolkit::Form {
    // Members are built in the order of their declaration below, whatever the order of this list.
    // A container must therefore be declared before the controls that take its address, and SSTab1
    // before any call of Page(). The same order decides which control stacks above another and
    // where Tab goes next, so moving a declaration changes what the tests see.
    ControlsForm(toolkit::FileSystem& files, toolkit::PlayerFactory& players, const std::string& dir)
        : MediaPlayer1(*this, "MediaPlayer1", players, &ModeData),
          Label3(*this, "Label3", &ModeData),
          Drive1(*this, "Drive1", files, dir, &SSTab1.Page(1)),
          Dir1(*this, "Dir1", files, dir, &SSTab1.Page(1)),
          File1(*this, "File1", files, "*.jpg;*.gif", dir, &SSTab1.Page(1)) {
        Style.Caption = "Controls";
        Style.BackColor = 0xF0F0F0;
        Style.BorderStyle = toolkit::FormStyle::Border::FixedSingle;
        Style.TitleBar = true;
        Style.Maximized = false;
        Style.ShowInTaskbar = true;
        Style.Moveable = true;
        // At 96 DPI a pixel is 15 twips, which makes the client area 558 x 493 pixels. At 144 DPI
        // it is 10 twips: 837 wide, and 739.5 rounded to 740 high.
        Style.ClientWidth = 8370;
        Style.ClientHeight = 7395;
        MnuJpg.SetChecked(true);
        SSTab1.SetBounds(0, 120, 8295, 7215);
        Frame3.SetCaption("Mode");
        Frame3.SetBounds(5280, 480, 2535, 1935);
        const char* modes[] = {"Single Directory Display", "Multi-Directory Display", "Complete Drive Display"};
        for (int i = 0; i < 3; ++i) {
            Modes(i).SetCaption(modes[i]);
            // The tops are 360, 720 and 1080 twips, which is 24, 48 and 72 pixels at 96 DPI and
            // 36, 72 and 108 at 144.
            Modes(i).SetBounds(240, 360 + 360.0f * static_cast<float>(i), 2175, 255);
        }
        // With the last option disabled, the arrow key test must skip it and wrap from option 1 to
        // option 0.
        Modes(2).SetEnabled(false);
        ModeData.SetBounds(240, 480, 4815, 6615);
        // 4780 twips are 318.67 pixels at 96 DPI, so this width also tests the rounding (to 319).
        // The other sizes here are mostly whole pixels.
        List1.SetBounds(0, 360, 4780, 1425);
        Command2.SetCaption("C&lear");
        // The button spans 3920 to 4775 by 380 to 635 twips, wholly inside List1's 0 to 4780 by
        // 360 to 1785. The stacking test needs this overlap.
        Command2.SetBounds(3920, 380, 855, 255);
        Label3.SetTransparent(true);
        // Label3 below covers this box on every side: 600 to 1215 by 2000 to 2615 twips against
        // the player's 600 to 1095 by 2120 to 2495.
        MediaPlayer1.SetBounds(600, 2120, 495, 375);
        Label3.SetBounds(600, 2000, 615, 615);
        Drive1.SetBounds(120, 480, 3435, 315);
        Dir1.SetBounds(120, 840, 3435, 3015);
        File1.SetBounds(3600, 480, 4515, 3405);
        List2.SetBounds(240, 4000, 7695, 1500);
        DirHolder.SetBounds(240, 5700, 4750, 375);
        DirHolder.SetBackColor(0xFFFFFF);
        DirHolder.SetBorder(true);
        // Hidden before the form is loaded, so the list has no window however many rows it is
        // given.
        PlayList.SetVisible(false);
    }

    toolkit::MenuItem mnuFile{*this, "mnuFile", "&File"};
    toolkit::MenuItem MnuExit{*this, "MnuExit", "E&xit", &mnuFile};
    toolkit::MenuItem MnuOptions{*this, "MnuOptions", "&Options"};
    toolkit::MenuItem MnuJpg{*this, "MnuJpg", "JPG", &MnuOptions};
    toolkit::TabControl SSTab1{*this, "SSTab1", {"Pictures", "MP3"}};
    toolkit::Frame Frame3{*this, "Frame3", &SSTab1.Page(0)};
    toolkit::OptionGroup Modes{*this, "Modes", 3, 0, &Frame3};
    toolkit::Frame ModeData{*this, "ModeData", &SSTab1.Page(0), false};
    toolkit::ListBox List1{*this, "List1", &ModeData, toolkit::SelectionMode::Extended};
    toolkit::Button Command2{*this, "Command2", &ModeData};
    toolkit::MediaPlayer MediaPlayer1;
    toolkit::Label Label3;  // the click area over the player
    toolkit::DriveListBox Drive1;
    toolkit::DirListBox Dir1;
    toolkit::FileListBox File1;
    toolkit::ListBox List2{*this, "List2", &SSTab1.Page(1)};
    toolkit::Label DirHolder{*this, "DirHolder", &SSTab1.Page(1)};
    toolkit::ListBox PlayList{*this, "PlayList"};
};

// Reads at most 511 characters; a longer text comes back cut.
std::string Text(HWND window) {
    wchar_t buffer[512];
    const int n = GetWindowTextW(window, buffer, 512);
    return win32::Narrow(buffer, n);
}

std::string ListText(HWND list, int index) {
    const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return "<none>";
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return win32::Narrow(text);
}

// Where a control's box lies in the form's client area, in pixels.
RECT InClient(HWND control, HWND form) {
    RECT r;
    GetWindowRect(control, &r);
    // A RECT has the layout of two POINTs, hence the cast and the count of 2. The null source
    // window stands for screen coordinates, which is what GetWindowRect gives.
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The box a control must have at dpi: its twips and those of each container above,
// each rounded to whole pixels (a tab page adds nothing: its children count from the
// tab control's corner).
RECT ExpectedBox(const toolkit::Control& c, int dpi) {
    // An inch has 1440 twips: 15 to the pixel at 96 DPI, 10 at 144.
    const double tpp = 1440.0 / dpi;
    auto px = [tpp](float twips) { return static_cast<LONG>(std::lround(twips / tpp)); };
    LONG left = px(c.Left()), top = px(c.Top());
    // Each level is rounded by itself, because a child window sits at whole pixels within its
    // parent. Rounding the sum can differ: two offsets of 7 twips at 96 DPI give 0 + 0 pixels, but
    // 14 twips together would round to 1. For Command2 the top is 25 + 32 + 8 = 65 pixels.
    for (const toolkit::Container* p = c.Parent(); p; p = p->Parent()) {
        left += px(p->Left());
        top += px(p->Top());
    }
    // The width and height are rounded as lengths and then added, not taken from a rounded right
    // or bottom edge.
    return RECT{left, top, left + px(c.Width()), top + px(c.Height())};
}

// RECT has no comparison or printing of its own; as strings, two boxes can be compared and a
// failure shows both.
std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The box is in the list's client coordinates. A row scrolled out of view has one too, lying
// outside the client area.
RECT ItemRect(HWND list, int index) {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

// The messages are sent, not posted, so the handlers they cause directly have run when this
// returns and the caller can check counts without pumping. The release carries no MK_LBUTTON,
// since that button is then already up.
void ClickAt(HWND window, POINT p, WPARAM keys = 0) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(p));
    SendMessageW(window, WM_LBUTTONUP, keys, At(p));
}

// The order Windows uses: press, release, double-click in place of the second press, release. A
// click handler therefore also hears from a double click.
void DoubleClickAt(HWND window, POINT p) {
    ClickAt(window, p);
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
    SendMessageW(window, WM_LBUTTONUP, 0, At(p));
}

// Counts the list messages that change a LISTBOX's rows.
struct RowTraffic {
    int inserts = 0, adds = 0, deletes = 0, resets = 0;
    // A window subclass procedure; data is the RowTraffic given to SetWindowSubclass, which must
    // outlive the subclassing. Each message is passed on, so counting changes nothing in the list.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        auto* self = reinterpret_cast<RowTraffic*>(data);
        if (msg == LB_INSERTSTRING) ++self->inserts;
        if (msg == LB_ADDSTRING) ++self->adds;
        if (msg == LB_DELETESTRING) ++self->deletes;
        if (msg == LB_RESETCONTENT) ++self->resets;
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Ok());
        CreateDirectoryW(win32::Widen(dir_.File("alpha")).c_str(), nullptr);
        CreateDirectoryW(win32::Widen(dir_.File("beta")).c_str(), nullptr);
        for (const char* name : {"b.gif", "a.jpg", "c.txt"}) std::ofstream(dir_.File(name)) << "x";
        form_ = std::make_unique<ControlsForm>(files_, players_, dir_.Path());
        windows_->Load(*form_);
        windows_->Show(*form_);
        root_ = reinterpret_cast<HWND>(form_->Handle());
        ASSERT_NE(root_, nullptr);
        Pump();
    }
    // As the programs end: the form goes, then its windows, no message handled between
    // (a paint in between would draw controls that are gone).
    void TearDown() override {
        form_.reset();
        windows_.reset();
        Pump();
    }

    // Null when the control has no window, which several tests rely on to show that a control has
    // not been created yet.
    HWND Find(const std::string& name) const { return win32::FindControlWindow(root_, name); }
    // Where a drawn control of a tab page lies in the page's window, in pixels (its box
    // counts from the tab control's corner).
    RECT BoxInPage(const toolkit::Control& c, HWND page) const {
        // MapWindowPoints gives the page's corner in the tab control's coordinates, and taking
        // that off turns the box into page coordinates. With a page corner at (4, 24), say, a box
        // at y 380 lands at y 356. The 15.0f is the twips per pixel at 96 DPI, so this helper
        // holds at that DPI.
        POINT origin{0, 0};
        MapWindowPoints(page, Find("SSTab1"), &origin, 1);
        RECT box = win32::PixelBox(c, 15.0f);
        OffsetRect(&box, -origin.x, -origin.y);
        return box;
    }

    // Each named control sits at its twips converted at dpi.
    void ExpectLayout(int dpi, const std::vector<const toolkit::Control*>& controls) {
        // Each control here needs a window, so its tab must have been shown. A failed ASSERT
        // leaves this helper, not the test that called it; the test goes on with its next line.
        for (const toolkit::Control* c : controls) {
            HWND w = Find(c->Name());
            ASSERT_NE(w, nullptr) << c->Name();
            const RECT want = ExpectedBox(*c, dpi), got = InClient(w, root_);
            EXPECT_EQ(Describe(got), Describe(want)) << c->Name() << " at " << dpi << " DPI";
        }
    }

    testsupport::TempDir dir_{"controls"};
    win32::WinFileSystem files_;
    SilentPlayers players_;
    std::optional<win32::WinWindowSystem> windows_{std::in_place};
    std::unique_ptr<ControlsForm> form_;
    HWND root_ = nullptr;
};

TEST_F(ControlsTest, ControlsOfTheShownPageAreRealNamedAndOnTheDialogFont) {
    ControlsForm& f = *form_;
    struct Case {
        const char* name;
        const wchar_t* windowClass;
    };
    // Option buttons and push buttons share the class "Button". The names are compared without
    // regard to case, since Windows does the same with class names.
    const Case cases[] = {{"SSTab1", WC_TABCONTROLW}, {"SSTab1.Page0", L"LumoraPanel"}, {"Frame3", L"LumoraPanel"},
                          {"Modes(0)", L"Button"},    {"ModeData", L"LumoraPanel"},     {"List1", L"ListBox"},
                          {"Command2", L"Button"}};
    for (const Case& c : cases) {
        HWND w = Find(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        wchar_t cls[64];
        GetClassNameW(w, cls, 64);
        EXPECT_EQ(lstrcmpiW(cls, c.windowClass), 0) << c.name;
        EXPECT_EQ(win32::ControlWindowName(w), c.name);
    }
    // The other page's controls, and the hidden data list, have no window yet.
    for (const char* name : {"List2", "Dir1", "Drive1", "File1", "PlayList", "SSTab1.Page1"})
        EXPECT_EQ(Find(name), nullptr) << name;
    // Rows added to a hidden list stay in the toolkit's own data. The list still has no window
    // after 50000 of them.
    for (int i = 0; i < 50000; ++i) f.PlayList.AddItem("C:\\Pictures\\" + std::to_string(i) + ".jpg");
    EXPECT_EQ(Find("PlayList"), nullptr);

    // The message font of the non-client metrics, at the window's DPI.
    LOGFONTW want = win32::MessageFont(96), got{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Find("Command2"), WM_GETFONT, 0, 0)), sizeof(got), &got);
    EXPECT_EQ(got.lfHeight, want.lfHeight);
    EXPECT_EQ(std::wstring(got.lfFaceName), std::wstring(want.lfFaceName));
}

TEST_F(ControlsTest, ListBoxMirrorsRowsAndSelectionAndTurnsClicksIntoItsEvents) {
    ControlsForm& f = *form_;
    HWND list = Find("List1");
    int clicks = 0, doubles = 0;
    std::vector<std::vector<float>> ups;
    f.List1.OnClick = [&] { ++clicks; };
    f.List1.OnDblClick = [&] { ++doubles; };
    f.List1.OnMouseUp = [&](int button, int shift, float x, float y) {
        ups.push_back({static_cast<float>(button), static_cast<float>(shift), x, y});
    };
    for (const char* item : {"a", "b", "c", "d"}) f.List1.AddItem(item);
    // No pump comes first: AddItem must have put the row into the real list by the time it
    // returns.
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(ListText(list, 3), "d");

    // Extended selection from code; a removal keeps it on the same entries.
    f.List1.SetSelected(1, true);
    // With b and d selected, removing a shifts the rows to b, c, d, so the selection must move
    // from rows 1 and 3 to rows 0 and 2.
    f.List1.SetSelected(3, true);
    f.List1.RemoveItem(0);
    EXPECT_EQ(ListText(list, 0), "b");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0, f.List1.Selected(i)) << i;
    EXPECT_EQ(clicks, 0);  // mirroring raised nothing

    // A click, then a Ctrl+click: two clicks, two selected entries, the second current.
    ClickAt(list, Centre(ItemRect(list, 0)));
    // Rows 0 and 2 were already selected from code. The plain click narrows the selection to row
    // 0, and the Ctrl+click then adds row 2. Had the plain click left row 2 selected, the
    // Ctrl+click would have switched it off.
    ClickAt(list, Centre(ItemRect(list, 2)), MK_CONTROL);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(f.List1.SelectedIndices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(f.List1.ListIndex(), 2);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, At(Centre(ItemRect(list, 2))));
    EXPECT_EQ(doubles, 1);

    // Releases of each button, with the shift state and the point in twips.
    const POINT p = Centre(ItemRect(list, 1));
    // The left-button clicks above also ended in releases, so the record is emptied to leave the
    // next two alone in it.
    ups.clear();
    SendMessageW(list, WM_RBUTTONUP, MK_SHIFT, At(p));
    SendMessageW(list, WM_MBUTTONUP, MK_CONTROL, At(p));
    ASSERT_EQ(ups.size(), 2u);
    // The button is 2 for right and 4 for middle, the shift state 1 for Shift and 2 for Ctrl. The
    // point is in twips from the list's corner, 15 to the pixel; whole numbers of this size are
    // exact in a float, so comparing with == holds.
    EXPECT_EQ(ups[0], (std::vector<float>{2, 1, p.x * 15.0f, p.y * 15.0f}));
    EXPECT_EQ(ups[1], (std::vector<float>{4, 2, p.x * 15.0f, p.y * 15.0f}));

    f.List1.Clear();
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, ALongListIsMadeWhenFirstShownAndThenChangesOneRowAtATime) {
    ControlsForm& f = *form_;
    int clicks = 0;
    f.List2.OnClick = [&] { ++clicks; };
    for (int i = 0; i < 20000; ++i) f.List2.AddItem("C:\\Songs\\" + std::to_string(i) + ".mp3");
    EXPECT_EQ(Find("List2"), nullptr);  // on the page not shown
    f.SSTab1.SetTab(1);
    HWND list = Find("List2");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 20000);

    RowTraffic traffic;
    // Subclassed only after the list was filled, so the 20000 rows of the first fill do not count.
    // The counter lives on this function's stack, which is why the subclass is removed, by the
    // same procedure and id, as soon as the two changes are made.
    SetWindowSubclass(list, &RowTraffic::Proc, 7, reinterpret_cast<DWORD_PTR>(&traffic));
    f.List2.AddItem("C:\\Songs\\new.mp3");
    f.List2.RemoveItem(5);
    RemoveWindowSubclass(list, &RowTraffic::Proc, 7);
    EXPECT_EQ(traffic.inserts, 1);
    EXPECT_EQ(traffic.deletes, 1);
    EXPECT_EQ(traffic.adds + traffic.resets, 0);
    // The new row went in at 20000 and moved to 19999 when row 5 was removed. That removal also
    // brought 6.mp3 up to row 5.
    EXPECT_EQ(ListText(list, 19999), "C:\\Songs\\new.mp3");
    EXPECT_EQ(ListText(list, 5), "C:\\Songs\\6.mp3");

    // Selection from code raises the toolkit's one click, and the real list never echoes it.
    f.List2.SetListIndex(3);
    // Gives a notification that was posted rather than sent the chance to arrive, so that an
    // echoed second click would show in the count.
    Pump();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ButtonMirrorsCaptionAndItsContainersStateAndClicks) {
    ControlsForm& f = *form_;
    HWND button = Find("Command2");
    int clicks = 0;
    f.Command2.OnClick = [&] { ++clicks; };
    EXPECT_EQ(Text(button), "C&lear");
    f.Command2.SetCaption("Clear");
    EXPECT_EQ(Text(button), "Clear");

    // It lies over the list's corner: later controls stack above earlier ones.
    HWND panel = Find("ModeData");
    RECT r = InClient(button, panel);
    // Both the list and the button lie under this point, and the call gives the topmost child, so
    // it tells which of them is stacked above.
    EXPECT_EQ(ChildWindowFromPointEx(panel, Centre(r), CWP_SKIPINVISIBLE), button);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its lowest byte, while a capture's pixels are 0xRRGGBB, so the bytes
    // are put in the other order: 0x204060 becomes 0x604020.
    const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    // Leaves out the button's edge. The button is 57 x 17 pixels, so 51 x 11 = 561 remain, and
    // more than 280 of them must be plain face; the caption may take the rest.
    InflateRect(&r, -3, -3);
    const int area = (r.right - r.left) * (r.bottom - r.top);
    EXPECT_GT(CaptureClient(panel).Count(r, [faceRgb](std::uint32_t c) { return c == faceRgb; }), area / 2);

    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);

    f.ModeData.SetEnabled(false);
    // IsWindowEnabled looks at the window's own state, not at its parent's, so this holds only if
    // the frame's state is handed down to each control in it.
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_FALSE(IsWindowEnabled(Find("List1")));
    f.ModeData.SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(button));
    f.ModeData.SetVisible(false);
    // IsWindowVisible, unlike IsWindowEnabled, also counts the parents: hiding the frame's window
    // is enough here.
    EXPECT_FALSE(IsWindowVisible(button));
    f.ModeData.SetVisible(true);
    f.Command2.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_TRUE(IsWindowVisible(Find("List1")));
}

TEST_F(ControlsTest, OptionButtonsCheckWhatTheGroupSelectsAndClicksAskTheGroup) {
    ControlsForm& f = *form_;
    std::vector<int> raised;
    f.Modes.OnClick = [&](int index) { raised.push_back(index); };
    HWND option[3];
    for (int i = 0; i < 3; ++i) option[i] = Find("Modes(" + std::to_string(i) + ")");
    // One number per option, 1 where the real button is checked, so a comparison covers the whole
    // group and also catches two checked at once.
    auto checks = [&] {
        std::vector<int> out;
        for (HWND w : option) out.push_back(SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
        return out;
    };
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0}));
    EXPECT_FALSE(IsWindowEnabled(option[2]));
    EXPECT_EQ(Text(option[1]), "Multi-Directory Display");

    f.Modes.Select(1);  // from code
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
    SendMessageW(option[0], BM_CLICK, 0, 0);  // the user
    SendMessageW(option[0], BM_CLICK, 0, 0);  // the one already selected: nothing
    SendMessageW(option[2], BM_CLICK, 0, 0);  // disabled: nothing
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0}));
    // Select(1) from code raised 1 and the first user click raised 0. The repeated click and the
    // one on the disabled option added nothing.
    EXPECT_EQ(raised, (std::vector<int>{1, 0}));
    // Only the selected option is a tab stop.
    EXPECT_TRUE(GetWindowLongPtrW(option[0], GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongPtrW(option[1], GWL_STYLE) & WS_TABSTOP);

    // The arrow keys move through the usable options, round the group.
    SetFocus(option[0]);
    // Posted and pumped rather than sent, because a sent message goes straight to the window
    // procedure and would pass by any keyboard handling in the message loop.
    PostMessageW(option[0], WM_KEYDOWN, VK_DOWN, 1);
    Pump();
    EXPECT_EQ(f.Modes.Selected(), 1);
    EXPECT_EQ(GetFocus(), option[1]);
    // Option 2 is next but disabled, so the move goes on round the group to option 0.
    PostMessageW(option[1], WM_KEYDOWN, VK_DOWN, 1);
    Pump();
    EXPECT_EQ(f.Modes.Selected(), 0);
    EXPECT_EQ(raised, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(ControlsTest, FramesDrawTheirEdgeAndCaptionAndBorderlessOnesNothing) {
    HWND frame = Find("Frame3"), plain = Find("ModeData");
    // This style lets dialog-style keyboard navigation go into the frame and reach the controls in
    // it.
    EXPECT_TRUE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_EQ(GetParent(Find("Modes(0)")), frame);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    auto notFace = [faceRgb](std::uint32_t c) { return c != faceRgb; };

    const testpump::Capture shot = CaptureClient(frame);
    // The caption's letters over the top edge, the edge down the left side and along the bottom.
    EXPECT_GT(shot.Count({8, 0, 40, 12}, notFace), 10);
    // A strip three pixels wide down the left side, without the 20 rows at each end. The frame is
    // 129 pixels high, so at least 89 pixels must differ from the face colour: one for each row if
    // the edge is a single line. The next check does the same along the bottom.
    EXPECT_GE(shot.Count({0, 20, 3, shot.height - 20}, notFace), shot.height - 40);
    EXPECT_GE(shot.Count({20, shot.height - 3, shot.width - 20, shot.height}, notFace), shot.width - 40);

    // A borderless frame shows only what it holds.
    form_->List1.SetVisible(false);
    // The list, the button and the player are all that shows in ModeData. Label3 can stay, being
    // transparent and without a caption.
    form_->Command2.SetVisible(false);
    form_->MediaPlayer1.SetVisible(false);
    const testpump::Capture empty = CaptureClient(plain);
    EXPECT_EQ(empty.Count({0, 0, empty.width, empty.height}, notFace), 0);
}

TEST_F(ControlsTest, TabControlShowsItsTabsAndPagesAndAClickOnATabSetsIt) {
    ControlsForm& f = *form_;
    std::vector<int> previous;
    f.SSTab1.OnClick = [&](int tab) { previous.push_back(tab); };
    HWND tabs = Find("SSTab1");
    ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    wchar_t text[32];
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The tab control copies the text into the caller's buffer, so the pointer and its size must
    // be set before the message is sent.
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text), L"MP3");
    // One row: both tabs at the same height.
    RECT first{}, second{};
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(first.top, second.top);
    EXPECT_GT(second.left, first.left);

    ClickAt(tabs, Centre(second));
    EXPECT_EQ(f.SSTab1.Tab(), 1);
    // The handler is given the tab that was left, not the new one: going from 0 to 1 records 0,
    // and going back below records 1.
    EXPECT_EQ(previous, (std::vector<int>{0}));
    EXPECT_FALSE(IsWindowVisible(Find("SSTab1.Page0")));
    EXPECT_TRUE(IsWindowVisible(Find("SSTab1.Page1")));
    EXPECT_TRUE(IsWindowVisible(Find("Dir1")));

    f.SSTab1.SetTab(0);  // from code
    Pump();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(previous, (std::vector<int>{0, 1}));
    EXPECT_TRUE(IsWindowVisible(Find("Frame3")));
    EXPECT_FALSE(IsWindowVisible(Find("Dir1")));
}

TEST_F(ControlsTest, DriveListShowsTheDrivesAndTheUsersChoiceIsUserChose) {
    ControlsForm& f = *form_;
    f.SSTab1.SetTab(1);
    HWND combo = Find("Drive1");
    ASSERT_NE(combo, nullptr);
    // There must be a second drive, or the arrow key would have nowhere to move the choice.
    ASSERT_GE(f.Drive1.ListCount(), 2);  // Wine has C: and Z:
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), f.Drive1.ListCount());
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), f.Drive1.ListIndex());
    wchar_t text[128];
    SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(win32::Narrow(text, lstrlenW(text)), f.Drive1.List(0));
    // Closed, it has the height of its box.
    EXPECT_EQ(InClient(combo, root_).bottom - InClient(combo, root_).top, 21);

    int changes = 0;
    f.Drive1.OnChange = [&] { ++changes; };
    const std::string start = f.Drive1.Drive();
    // On the last row Down would move nothing, so the test goes up from there instead.
    const bool last = f.Drive1.ListIndex() == f.Drive1.ListCount() - 1;
    SetFocus(combo);
    // An arrow key only moves the choice the box shows; Enter makes it.
    SendMessageW(combo, WM_KEYDOWN, last ? VK_UP : VK_DOWN, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f.Drive1.Drive(), start);
    // Until Enter the real box is ahead of the toolkit: it shows the neighbouring drive while
    // ListIndex still names the old one.
    EXPECT_NE(SendMessageW(combo, CB_GETCURSEL, 0, 0), f.Drive1.ListIndex());
    PostMessageW(combo, WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(changes, 1);
    EXPECT_NE(f.Drive1.Drive(), start);
    f.Drive1.RestoreDrive(start);  // a choice taken back: mirrored, nothing raised
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), f.Drive1.ListIndex());
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, DirectoryListDrawsTheClassicTreeAndOpensEntries) {
    ControlsForm& f = *form_;
    f.SSTab1.SetTab(1);
    HWND list = Find("Dir1");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LBS_OWNERDRAWFIXED);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), f.Dir1.ListCount());
    const int current = f.Dir1.CurrentEntry();
    // Rows 0 to current are the way down to the directory shown, which makes current + 1 rows; its
    // two subdirectories add the rest.
    ASSERT_EQ(f.Dir1.ListCount(), current + 3);  // alpha and beta below the one shown

    // Each row's folder: one step further in for each directory on the way down, the
    // subdirectories one step in from the one shown; open folders down to it, closed below.
    const std::uint32_t edge = 0x806010;
    const testpump::Capture shot = CaptureClient(list);
    RECT client;
    GetClientRect(list, &client);
    int rootLeft = -1;
    for (int i = 0; i < f.Dir1.ListCount(); ++i) {
        const RECT row = ItemRect(list, i);
        // Rows not wholly in view have no complete picture in the capture, so the comparison ends
        // there.
        if (row.bottom > client.bottom) break;
        int left = -1;
        // Goes column by column from the left, so the first pixel found in the edge colour is the
        // leftmost one of the row's folder.
        for (int x = 0; x < shot.width && left < 0; ++x)
            for (int y = row.top; y < row.bottom && left < 0; ++y)
                if (shot.At(x, y) == edge) left = x;
        ASSERT_GE(left, 0) << "row " << i;
        // The first row sets the base, which takes the list's own margin out of the sum. A row at
        // depth 2 must then start 20 pixels further right.
        if (i == 0) rootLeft = left;
        EXPECT_EQ(left - rootLeft, f.Dir1.Depth(i) * 10) << "row " << i;
        // Looks at a single column of pixels, 14 to the right of the folder's left side, for
        // colours other than white and black. An open folder reaches that far and a closed one
        // does not. Below, the row with the list's selection is left out of the closed check, as
        // its highlight would count as colour.
        const int front = shot.Count({left + 14, row.top, left + 15, row.bottom},
                                     [](std::uint32_t c) { return c != 0xFFFFFF && c != 0x000000; });
        if (i <= current) {
            EXPECT_GT(front, 0) << "open folder at row " << i;
        } else if (SendMessageW(list, LB_GETCURSEL, 0, 0) != i) {
            EXPECT_EQ(front, 0) << "closed folder at row " << i;
        }
    }

    int changes = 0;
    f.Dir1.OnChange = [&] { ++changes; };
    DoubleClickAt(list, Centre(ItemRect(list, current + 1)));  // alpha
    EXPECT_EQ(f.Dir1.Path(), dir_.File("alpha"));
    // The double click starts with an ordinary click on the same row, and that one must not open
    // anything: a single change is raised.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), f.Dir1.ListCount());

    // Enter opens the highlighted entry: the one above goes back up.
    ClickAt(list, Centre(ItemRect(list, f.Dir1.CurrentEntry() - 1)));
    // The click above only highlights the parent's row. The second change comes from Enter, which
    // is posted so that it passes through the message loop.
    SetFocus(list);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(f.Dir1.Path(), dir_.Path());
    EXPECT_EQ(changes, 2);

    // A right-button release over the list reaches its mouse-up handler.
    int rightUps = 0;
    f.Dir1.OnMouseUp = [&](int button, int, float, float) { rightUps += button == toolkit::RightButton; };
    SendMessageW(list, WM_RBUTTONUP, 0, At(Centre(ItemRect(list, 0))));
    EXPECT_EQ(rightUps, 1);
}

TEST_F(ControlsTest, FileListShowsTheMatchingFilesAndTurnsClicksIntoItsEvents) {
    ControlsForm& f = *form_;
    f.SSTab1.SetTab(1);
    HWND list = Find("File1");
    // Of the three files the pattern *.jpg;*.gif leaves out c.txt.
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ListText(list, 0), "a.jpg");
    EXPECT_EQ(ListText(list, 1), "b.gif");
    int clicks = 0, doubles = 0;
    f.File1.OnClick = [&] { ++clicks; };
    f.File1.OnDblClick = [&] { ++doubles; };
    DoubleClickAt(list, Centre(ItemRect(list, 1)));
    EXPECT_EQ(f.File1.Text(), "b.gif");
    // A lower bound, since the test leaves open whether the second press of the double click
    // raises a click as well.
    EXPECT_GE(clicks, 1);
    EXPECT_EQ(doubles, 1);
    f.File1.SetPath(dir_.File("alpha"));  // empty: listed afresh
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, LabelsDrawTheirBackgroundAndBorderAndAClickAreaTakesClicks) {
    ControlsForm& f = *form_;
    int clicks = 0;
    f.Label3.OnClick = [&] { ++clicks; };
    HWND panel = Find("ModeData");
    const RECT label = win32::PixelBox(f.Label3, 15.0f);
    ClickAt(panel, Centre(label));
    EXPECT_EQ(clicks, 1);
    ClickAt(panel, POINT{label.right + 5, label.top + 5});
    EXPECT_EQ(clicks, 1);
    // Under the click area the player's face: a button with a dark play triangle.
    const RECT face = win32::PixelBox(f.MediaPlayer1, 15.0f);
    const testpump::Capture area = CaptureClient(panel);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const std::uint32_t dark = (GetRValue(text) << 16) | (GetGValue(text) << 8) | GetBValue(text);
    auto isDark = [dark](std::uint32_t c) { return c == dark; };
    const int triangle = area.Count(face, isDark);
    EXPECT_GT(triangle, 20);
    EXPECT_EQ(area.Count({face.right + 2, face.top, face.right + 20, face.bottom}, isDark), 0);
    // While a song plays, a stop square: more of the face in the text colour; and the
    // triangle again once it has stopped.
    for (const int state : {toolkit::Player::Playing, toolkit::Player::Stopped}) {
        players_.last->Become(state);
        const bool playing = state == toolkit::Player::Playing;
        EXPECT_TRUE(PumpUntil([&] {
            const int ink = CaptureClient(panel).Count(face, isDark);
            return playing ? ink > triangle * 3 / 2 : ink == triangle;
        })) << (playing ? "no stop square" : "no play triangle again");
    }

    f.SSTab1.SetTab(1);
    f.DirHolder.SetCaption("C:\\Pictures");
    HWND page = Find("SSTab1.Page1");
    const testpump::Capture shot = CaptureClient(page);
    RECT box = BoxInPage(f.DirHolder, page);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const std::uint32_t line = (GetRValue(frame) << 16) | (GetGValue(frame) << 8) | GetBValue(frame);
    EXPECT_EQ(shot.At(box.left, box.top + 5), line);  // the border
    EXPECT_EQ(shot.At(box.right - 1, box.bottom - 5), line);
    EXPECT_EQ(shot.At(box.right - 10, box.bottom - 5), 0xFFFFFFu);  // the white back
    EXPECT_GT(shot.Count({box.left + 1, box.top + 1, box.left + 80, box.bottom - 1},
                         [](std::uint32_t c) { return c != 0xFFFFFF; }),
              20);  // the caption
}

// The pixels a label's text makes when drawn as the binding draws it, with or without the
// path elided, for comparing with what the window shows.
testpump::Capture DrawnText(HWND like, const std::wstring& text, SIZE size, UINT ellipsis) {
    win32::WindowDc screen(like);
    // The bitmap below is made compatible with the window's DC and not with this one, because a
    // new memory DC starts with a monochrome bitmap selected and would pass that format on.
    win32::ScopedMemoryDc dc(CreateCompatibleDC(screen.Get()));
    win32::ScopedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), size.cx, size.cy));
    // Declared after the bitmap and so ended before it, as the font's scope is below: a GDI object
    // must not be deleted while it is selected into a DC.
    win32::SelectObjectScope select(dc.Get(), bitmap.Get());
    RECT box{0, 0, size.cx, size.cy};
    // White ground and black text must match DirHolder's colours, since the caller compares every
    // pixel.
    FillRect(dc.Get(), &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const LOGFONTW logical = win32::MessageFont(96);
    win32::ScopedFont font(CreateFontIndirectW(&logical));
    win32::SelectObjectScope selectFont(dc.Get(), font.Get());
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_LEFT | ellipsis);
    return testpump::CaptureDc(dc.Get(), size.cx, size.cy);
}

TEST_F(ControlsTest, ALongPathIsDrawnWithItsMiddleElidedAndWholeAsTheTooltip) {
    ControlsForm& f = *form_;
    f.SSTab1.SetTab(1);
    const std::string path = "C:\\Pictures\\Holiday 2019\\Summer on the Coast\\Beach Days\\Sunset over the Harbour";
    f.DirHolder.SetCaption(path);
    f.DirHolder.SetPathEllipsis(true);
    f.DirHolder.SetToolTipText(path);
    HWND page = Find("SSTab1.Page1");
    const testpump::Capture shot = CaptureClient(page);
    RECT box = BoxInPage(f.DirHolder, page);
    // The drawn text is compared without the label's one-pixel border, which DrawnText does not
    // draw. The tooltip check below widens the box again.
    InflateRect(&box, -1, -1);  // inside the border
    const SIZE size{box.right - box.left, box.bottom - box.top};
    auto same = [&](const testpump::Capture& drawn) {
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                if (shot.At(box.left + x, box.top + y) != drawn.At(x, y)) return false;
        return true;
    };
    EXPECT_TRUE(same(DrawnText(page, win32::Widen(path), size, DT_PATH_ELLIPSIS)));
    // Guards the check above: if the path fitted, the drawings with and without the ellipsis would
    // be equal and a match would prove nothing.
    EXPECT_FALSE(same(DrawnText(page, win32::Widen(path), size, 0))) << "the path is not too long for the test";

    // The tooltip: the whole path over the label's box, in the page that draws it.
    HWND tip = nullptr;
    // A tooltip is a top-level window and not a child of the form, so it is looked for among the
    // windows of this thread. The callback stops at the first one by returning FALSE.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM found) {
            wchar_t name[64];
            GetClassNameW(w, name, 64);
            if (std::wstring(name) != TOOLTIPS_CLASSW) return TRUE;
            *reinterpret_cast<HWND*>(found) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    // The size and the text buffer must be set before the message, as the tooltip control reads
    // the one and writes into the other.
    tool.cbSize = sizeof(tool);
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(win32::Narrow(text), path);
    EXPECT_EQ(tool.hwnd, page);
    InflateRect(&box, 1, 1);
    EXPECT_EQ(Describe(tool.rect), Describe(box));

    // Hidden with its page, the label has no tool any more.
    f.SSTab1.SetTab(0);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, MenuBarMirrorsItemsChecksAndEnabledStateAndChoosingClicks) {
    ControlsForm& f = *form_;
    HMENU bar = GetMenu(root_);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    wchar_t text[64];
    GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&File");
    HMENU options = GetSubMenu(bar, 1);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(GetMenuState(options, 0, MF_BYPOSITION) & MF_CHECKED);
    // The submenu handle is not fetched again: changes of check, enabled state and caption must be
    // made in the existing menu.
    f.MnuJpg.SetChecked(false);
    EXPECT_FALSE(GetMenuState(options, 0, MF_BYPOSITION) & MF_CHECKED);
    f.MnuJpg.SetEnabled(false);
    EXPECT_TRUE(GetMenuState(options, 0, MF_BYPOSITION) & MF_GRAYED);
    f.MnuJpg.SetEnabled(true);
    f.MnuExit.SetCaption("&Quit");
    GetMenuStringW(GetSubMenu(bar, 0), 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&Quit");

    int clicks = 0;
    f.MnuJpg.OnClick = [&] { ++clicks; };
    // What Windows sends when a menu item is chosen: the item's id in the low word, 0 in the high
    // word and no control handle.
    SendMessageW(root_, WM_COMMAND, MAKEWPARAM(GetMenuItemID(options, 0), 0), 0);
    EXPECT_EQ(clicks, 1);

    // The client area keeps its size in twips below the menu bar.
    RECT client;
    GetClientRect(root_, &client);
    EXPECT_EQ(client.right, 558);
    EXPECT_EQ(client.bottom, 493);
}

TEST_F(ControlsTest, HidingAMenuItemPutsANewBarInPlaceOfTheOld) {
    ControlsForm& f = *form_;
    HMENU first = GetMenu(root_);
    ASSERT_TRUE(IsMenu(first));
    f.mnuFile.SetVisible(false);
    HMENU second = GetMenu(root_);
    ASSERT_TRUE(IsMenu(second));
    // Replacing a window's menu does not destroy the old one, so the binding has to do that
    // itself. Comparing handles alone would not show it.
    EXPECT_FALSE(IsMenu(first)) << "the old bar is destroyed";
    ASSERT_EQ(GetMenuItemCount(second), 1);
    wchar_t text[64];
    GetMenuStringW(second, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&Options");
    f.MnuOptions.SetVisible(false);  // no item left: no bar
    EXPECT_EQ(GetMenu(root_), nullptr);
    EXPECT_FALSE(IsMenu(second));
    f.mnuFile.SetVisible(true);
    f.MnuOptions.SetVisible(true);
    ASSERT_EQ(GetMenuItemCount(GetMenu(root_)), 2);
    f.MnuJpg.SetChecked(false);  // the new bar is the one mirrored
    EXPECT_FALSE(GetMenuState(GetSubMenu(GetMenu(root_), 1), 0, MF_BYPOSITION) & MF_CHECKED);
}

TEST_F(ControlsTest, TabFollowsTheControlOrderAndAccessKeysPressButtons) {
    ControlsForm& f = *form_;
    SetFocus(Find("SSTab1"));
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) {
        // Posted to whatever has the focus now, since each Tab moves it. Five of them go once
        // round: the option group counts as one stop, the frames and labels as none, and the fifth
        // comes back to the tab control.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        Pump();
        order.push_back(win32::ControlWindowName(GetFocus()));
    }
    // The player's face is in the Tab order too.
    EXPECT_EQ(order, (std::vector<std::string>{"Modes(0)", "List1", "Command2", "MediaPlayer1", "SSTab1"}));

    int clicks = 0;
    f.Command2.OnClick = [&] { ++clicks; };
    // Bit 29 of the last parameter says that Alt is down. The message goes to the tab control,
    // which has the focus, so the letter must find the button from its caption "C&lear".
    PostMessageW(GetFocus(), WM_SYSCHAR, 'l', 1 << 29);  // Alt+L
    Pump();
    EXPECT_EQ(clicks, 1);
    SetFocus(Find("Command2"));
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, LayoutSitsAtItsTwipsAt96AndFollowsAChangeTo144Dpi) {
    ControlsForm& f = *form_;
    const std::vector<const toolkit::Control*> page0 = {&f.SSTab1,   &f.Frame3, &f.Modes(0), &f.Modes(1),
                                                        &f.ModeData, &f.List1,  &f.Command2};
    const std::vector<const toolkit::Control*> page1 = {&f.Dir1, &f.File1, &f.List2};
    ExpectLayout(96, page0);
    f.SSTab1.SetTab(1);
    ExpectLayout(96, page1);
    f.SSTab1.SetTab(0);

    // The window moves to a 144 DPI monitor: the boxes and fonts again from their twips.
    RECT window;
    GetWindowRect(root_, &window);
    // 3/2 is 144/96. Windows sends such a suggested rectangle with the message, and the window is
    // expected to take its width at the end.
    RECT suggested{window.left, window.top, window.left + (window.right - window.left) * 3 / 2,
                   window.top + (window.bottom - window.top) * 3 / 2};
    SendMessageW(root_, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_FLOAT_EQ(f.TwipsPerPixel(), 10.0f);
    ExpectLayout(144, page0);
    // The controls of this page already had windows at 96 DPI and were hidden during the change,
    // so this shows that hidden ones are laid out again too.
    f.SSTab1.SetTab(1);
    ExpectLayout(144, page1);
    LOGFONTW want = win32::MessageFont(144), got{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Find("Dir1"), WM_GETFONT, 0, 0)), sizeof(got), &got);
    EXPECT_EQ(got.lfHeight, want.lfHeight);
    GetWindowRect(root_, &window);
    EXPECT_EQ(window.right - window.left, suggested.right - suggested.left);
}

// Sizes every picture as the test wrote it.
struct FixedSizePictures : toolkit::PictureSource {
    toolkit::PictureSize ReadSize(const std::string&) override { return {100, 100, {}}; }
};

// The preview's shape: a picture in a borderless frame inside a frame with a border; the
// inner frame clips it, and a label on top is drawn by the same panel.
TEST_F(ControlsTest, APictureInABorderlessFrameIsDrawnThereAndClippedByIt) {
    const std::string path = dir_.File("red.bmp");
    ASSERT_TRUE(testsupport::WriteSolid(path, 100, 100, 0xD02020));
    FixedSizePictures pictures;
    struct PreviewForm : toolkit::Form {
        explicit PreviewForm(toolkit::PictureSource& p) : Image1(*this, "Image1", p, &Frame2) {}
        toolkit::Frame Frame1{*this, "Frame1"};
        toolkit::Frame Frame2{*this, "Frame2", &Frame1, false};
        toolkit::Image Image1;
    } form(pictures);
    form.Style.BackColor = 0x203040;
    form.Style.Maximized = false;
    form.Frame1.SetCaption("Preview");
    form.Frame1.SetBounds(20 * 15, 20 * 15, 120 * 15, 120 * 15);
    form.Frame2.SetBounds(10 * 15, 20 * 15, 60 * 15, 60 * 15);
    form.Image1.SetStretch(true);
    form.Image1.SetBounds(-20 * 15, -20 * 15, 100 * 15, 100 * 15);  // beyond the frame on every side
    windows_->Load(form);
    windows_->Show(form);
    ASSERT_TRUE(form.Image1.LoadPicture(path));
    HWND root = reinterpret_cast<HWND>(form.Handle());
    HWND inner = win32::FindControlWindow(root, "Frame2");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetParent(inner), win32::FindControlWindow(root, "Frame1"));
    auto red = [](std::uint32_t c) { return c == 0xD02020; };
    // The picture may be prepared off the window thread: wait for it.
    ASSERT_TRUE(PumpUntil([&] { return CaptureClient(inner).Count({0, 0, 60, 60}, red) == 3600; }));
    const testpump::Capture whole = CaptureClient(root);
    EXPECT_EQ(whole.Count({0, 0, whole.width, whole.height}, red), 3600);
    EXPECT_TRUE(red(whole.At(30, 40)));  // the inner frame's corner in the form
    EXPECT_FALSE(red(whole.At(29, 40)));
}

// A file list filled from a folder the test gives out in parts: the busy pointer over it
// while it fills and its mark for other processes, its rows in step with each part shown,
// the selection and the scrolled place kept as entries come in, the arrow once it is full.
struct FillingForm : toolkit::Form {
    explicit FillingForm(toolkit::FolderLister& lister) : File1(*this, "File1", lister, "*.jpg", "C:\\P") {
        Style.Caption = "Filling";
        Style.BorderStyle = toolkit::FormStyle::Border::FixedSingle;
        Style.TitleBar = true;
        Style.Maximized = false;
        Style.ClientWidth = 4000;
        Style.ClientHeight = 3000;
        File1.SetBounds(120, 120, 3000, 1500);
    }
    toolkit::FileListBox File1;
};

TEST(ControlsFilling, AFileListFillingShowsTheBusyPointerAndKeepsItsRowsSelectionAndPlaceInStep) {
    FakeFileSystem disk;
    for (int i = 0; i < 200; ++i) disk.files["C:\\P"].push_back("p" + std::to_string(1000 + i) + ".jpg");
    FakeFolderLister lister(disk);
    lister.hold = true;
    win32::WinWindowSystem windows;
    FillingForm form(lister);
    windows.Load(form);
    windows.Show(form);
    Pump();
    HWND list = win32::FindControlWindow(reinterpret_cast<HWND>(form.Handle()), "File1");
    ASSERT_NE(list, nullptr);
    auto pointerOverList = [&] {
        SendMessageW(list, WM_SETCURSOR, reinterpret_cast<WPARAM>(list), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_TRUE(win32::ControlWindowFilling(list));
    EXPECT_EQ(pointerOverList(), LoadCursorW(nullptr, IDC_APPSTARTING));
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);

    // Every other name first, then the rest among them.
    std::vector<std::string>& names = lister.listings.back()->rest.Files;
    std::stable_partition(names.begin(), names.end(), [&](const std::string& n) { return (n[4] - '0') % 2 == 0; });
    ASSERT_TRUE(lister.Give("C:\\P", 100, 0));
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 100);
    EXPECT_EQ(ListText(list, 1), "p1002.jpg");
    SendMessageW(list, LB_SETTOPINDEX, 40, 0);
    ClickAt(list, Centre(ItemRect(list, 45)));  // p1090.jpg
    ASSERT_EQ(form.File1.Text(), "p1090.jpg");

    ASSERT_TRUE(lister.Release("C:\\P"));
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 200);
    for (int i : {0, 1, 90, 199}) EXPECT_EQ(ListText(list, i), form.File1.List(i)) << i;
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 90);
    EXPECT_EQ(form.File1.ListIndex(), 90);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 40);
    EXPECT_FALSE(win32::ControlWindowFilling(list));
    EXPECT_EQ(pointerOverList(), LoadCursorW(nullptr, IDC_ARROW));
    form.RequestClose(toolkit::CloseReason::Program);
    Pump();
}

// A run at a real 144 DPI: Wine takes the DPI from the prefix's LogPixels value when a
// process starts, so the test sets it, runs itself again in a child process for this one
// test, and puts the value back.
TEST(ControlsAtDpi, LayoutSitsAtItsTwipsInAProcessStartedAt144) {
    // The variable tells the two runs of this same test apart. The child does the checks at 144
    // DPI and returns before the registry part, so it neither changes the value nor starts a child
    // of its own.
    if (std::getenv("LUMORA_DPI_CHILD")) {
        ASSERT_EQ(win32::SystemDpi(), 144);
        testsupport::TempDir dir("controls144");
        win32::WinFileSystem files;
        SilentPlayers players;
        ControlsForm form(files, players, dir.Path());
        win32::WinWindowSystem windows;
        windows.Load(form);
        windows.Show(form);
        HWND root = reinterpret_cast<HWND>(form.Handle());
        EXPECT_FLOAT_EQ(form.TwipsPerPixel(), 10.0f);
        for (const toolkit::Control* c : std::vector<const toolkit::Control*>{&form.SSTab1, &form.Frame3, &form.Modes(1),
                                                                              &form.ModeData, &form.Command2}) {
            HWND w = win32::FindControlWindow(root, c->Name());
            ASSERT_NE(w, nullptr) << c->Name();
            EXPECT_EQ(Describe(InClient(w, root)), Describe(ExpectedBox(*c, 144))) << c->Name();
        }
        RECT client;
        GetClientRect(root, &client);
        EXPECT_EQ(client.right, 837);  // 8370 twips
        EXPECT_EQ(client.bottom, 740);  // 7395 twips, rounded

        // The input box over the window writes in the window's own font.
        LOGFONTW window{}, box{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(win32::FindControlWindow(root, "Command2"), WM_GETFONT, 0, 0)),
                   sizeof(window), &window);
        // InputBox does not return until the dialog is closed, so another thread has to find and
        // press it. It looks every 10 ms for up to 5 seconds. "#32770" is the window class of
        // Windows dialogs.
        std::thread user([&] {
            HWND dialog = nullptr;
            for (int i = 0; i < 500 && !dialog; ++i, Sleep(10)) dialog = FindWindowW(L"#32770", L"Duration");
            if (!dialog) return;
            for (const wchar_t* kind : {L"Static", L"Edit", L"Button"}) {
                LOGFONTW item{};
                HWND control = FindWindowExW(dialog, nullptr, kind, nullptr);
                GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(item), &item);
                if (kind == std::wstring(L"Edit")) box = item;
                EXPECT_EQ(item.lfHeight, window.lfHeight) << win32::Narrow(kind);
            }
            SendMessageW(FindWindowExW(dialog, nullptr, L"Button", L"Cancel"), BM_CLICK, 0, 0);
        });
        win32::WinDialogs dialogs;
        EXPECT_EQ(dialogs.InputBox(&form, "How long?", "Duration"), std::nullopt);
        // The thread writes into box, so it must have ended before box is read.
        user.join();
        // A font that could not be read would leave zeros in both structures, and the comparisons
        // would then agree about nothing.
        EXPECT_NE(window.lfHeight, 0);
        EXPECT_EQ(std::wstring(box.lfFaceName), std::wstring(window.lfFaceName));
        return;
    }
    // The value the prefix has, to put back.
    HKEY desktop = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop),
              ERROR_SUCCESS);
    // Without a value in the registry before, putting things back means deleting it, so hadValue
    // has to be kept along with the number.
    DWORD previous = 0, size = sizeof(previous), type = 0;
    const bool hadValue = RegQueryValueExW(desktop, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&previous),
                                           &size) == ERROR_SUCCESS;
    DWORD dpi = 144;
    ASSERT_EQ(RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi)),
              ERROR_SUCCESS);

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    testsupport::TempDir out("dpi-child");
    const std::wstring log = win32::Widen(out.File("child.log"));
    // The TRUE makes the log's handle inheritable. Together with the TRUE passed to CreateProcessW
    // and STARTF_USESTDHANDLES, it lets the child write its output there.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    win32::ScopedFile output(CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                                         nullptr));
    // The child gets a copy of this environment when it starts, so the variable can be removed
    // again right after the call.
    SetEnvironmentVariableW(L"LUMORA_DPI_CHILD", L"1");
    // The quotes keep a path with spaces in one piece. The string is not const because
    // CreateProcessW may write into the command line it is given.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=ControlsAtDpi.*";
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = output.Get();
    start.hStdError = output.Get();
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &start, &child) != FALSE;
    SetEnvironmentVariableW(L"LUMORA_DPI_CHILD", nullptr);
    // Starts as a failure, so a child that did not run does not pass for a good one.
    DWORD code = 1;
    if (started) {
        win32::ScopedHandle process(child.hProcess), thread(child.hThread);
        // After two minutes the child is ended with code 1, so a hang becomes a failed check.
        if (WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0) TerminateProcess(process.Get(), 1);
        GetExitCodeProcess(process.Get(), &code);
    }
    output.Reset();
    if (hadValue)
        RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous), sizeof(previous));
    else
        RegDeleteValueW(desktop, L"LogPixels");
    RegCloseKey(desktop);

    // The checks wait until the registry value is back, because a failed ASSERT returns from the
    // test at once.
    ASSERT_TRUE(started);
    std::ifstream in(win32::Narrow(log));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(code, 0u) << text;
    // The exit code is also 0 when the filter matches no test; this line shows that one really
    // ran.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

// A message box shows its text with OK only, and the system's sign of its kind: none, a
// notice, a warning, an error.
TEST(MessageBoxes, ShowTheirTextWithOkOnlyAndTheIconOfTheirKind) {
    win32::WinDialogs dialogs;
    const std::string text = "Password could not be changed \xE2\x80\x94 \xC3\xA9";
    const std::pair<toolkit::MessageIcon, LPCWSTR> cases[] = {{toolkit::MessageIcon::None, nullptr},
                                                              {toolkit::MessageIcon::Information, IDI_INFORMATION},
                                                              {toolkit::MessageIcon::Warning, IDI_WARNING},
                                                              {toolkit::MessageIcon::Error, IDI_ERROR}};
    for (const auto& [icon, systemIcon] : cases) {
        SCOPED_TRACE(static_cast<int>(icon));
        bool seen = false, hadCancel = true;
        HICON shown = nullptr;
        std::wstring shownText;
        std::thread user([&] {
            HWND box = nullptr;
            // The box once it is up: shown, with its button.
            for (int i = 0; i < 500 && !box; ++i, Sleep(10)) {
                box = FindWindowW(L"#32770", L"Lumora");
                if (box && (!IsWindowVisible(box) || !FindWindowExW(box, nullptr, L"Button", nullptr))) box = nullptr;
            }
            if (!box) return;
            seen = true;  // shown only once its dialog is set up, text and icon
            wchar_t buffer[256] = {};
            GetDlgItemTextW(box, 0xFFFF, buffer, 256);
            shownText = buffer;
            hadCancel = GetDlgItem(box, IDCANCEL) != nullptr;
            for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
                const bool iconStatic = (GetWindowLongW(item, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
                if (iconStatic && IsWindowVisible(item))
                    shown = reinterpret_cast<HICON>(SendMessageW(item, STM_GETICON, 0, 0));
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        dialogs.ShowMessage(nullptr, text, "Lumora", icon);
        user.join();
        EXPECT_TRUE(seen);
        EXPECT_EQ(win32::Narrow(shownText), text);
        EXPECT_FALSE(hadCancel);
        EXPECT_EQ(shown, systemIcon ? LoadIconW(nullptr, systemIcon) : nullptr);
    }
}

// The input box, driven from another thread as a user would: typed text and OK, or Cancel.
TEST(InputBox, AnswersTheTypedTextOnOkAndNothingOnCancel) {
    win32::WinDialogs dialogs;
    const std::string prompt = "Enter how long you want each picture to be shown.  The Time is in Mili-seconds";
    // Runs one whole dialog: the thread waits for the box, copies its prompt, types and presses
    // the named button, while InputBox blocks here. The join before the return ensures that
    // shownPrompt has been written.
    auto answer = [&](const std::string& typed, const wchar_t* button, std::string* shownPrompt) {
        std::thread user([&] {
            HWND box = nullptr;
            for (int i = 0; i < 500 && !box; ++i, Sleep(10)) box = FindWindowW(L"#32770", L"Change Picture Duration Period");
            if (!box) return;
            HWND text = FindWindowExW(box, nullptr, L"Static", nullptr);
            *shownPrompt = Text(text);
            HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
            for (char c : typed) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
            SendMessageW(FindWindowExW(box, nullptr, L"Button", button), BM_CLICK, 0, 0);
        });
        std::optional<std::string> result = dialogs.InputBox(nullptr, prompt, "Change Picture Duration Period");
        user.join();
        return result;
    };
    std::string shown;
    EXPECT_EQ(answer("2500", L"OK", &shown), std::optional<std::string>("2500"));
    EXPECT_EQ(shown, prompt);
    // Text typed before Cancel is dropped. The next line shows that an empty text with OK is still
    // an answer, an empty string and not nullopt.
    EXPECT_EQ(answer("abc", L"Cancel", &shown), std::nullopt);
    EXPECT_EQ(answer("", L"OK", &shown), std::optional<std::string>(""));
}

}  // namespace
