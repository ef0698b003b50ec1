// The options window's controls as designed, and the reactions that edit what they hold:
// the mode switch, the drive, directory and file links, adding, removing and clearing
// list entries, the picture types, the duration and closing.
#include "options/Options.h"

#include <optional>

#include "options/Layout.h"
#include "toolkit/FileSystem.h"

namespace options {

namespace {

constexpr std::uint32_t White = 0xFFFFFF;

toolkit::Font DialogFont() {
    toolkit::Font font;
    font.System = true;
    return font;
}

void Invert(toolkit::MenuItem& item) { item.SetChecked(!item.Checked()); }

// A typed duration: a whole number of milliseconds from 1 to 2147483647, blanks around it
// allowed; its digits without leading zeros, or nothing.
std::optional<std::string> TypedDuration(const std::string& typed) {
    const size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::string digits = typed.substr(first, typed.find_last_not_of(" \t") + 1 - first);
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483647) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return std::to_string(value);
}

}  // namespace

Options::Options(OptionsHost& host, toolkit::Machine& machine, settings::SettingsStorage& storage)
    : mnuFile(*this, "mnuFile", ""),
      MnuExit(*this, "MnuExit", "", &mnuFile),
      MnuOptions(*this, "MnuOptions", ""),
      MnuType(*this, "MnuType", "", &MnuOptions),
      MnuJpg(*this, "MnuJpg", "", &MnuType),
      MnuGif(*this, "MnuGif", "", &MnuType),
      MnuBmp(*this, "MnuBmp", "", &MnuType),
      MnuPng(*this, "MnuPng", "", &MnuType),
      MnuWebp(*this, "MnuWebp", "", &MnuType),
      MnuHeic(*this, "MnuHeic", "", &MnuType),
      MnuAvif(*this, "MnuAvif", "", &MnuType),
      MnuDuration(*this, "MnuDuration", "", &MnuOptions),
      MyDuration(*this, "MyDuration", "", &MnuDuration),
      MnuShow(*this, "MnuShow", ""),
      MnuShuffle(*this, "MnuShuffle", "", &MnuShow),
      MnuByDate(*this, "MnuByDate", "", &MnuShow),
      MnuOnThisDay(*this, "MnuOnThisDay", "", &MnuShow),
      MnuResume(*this, "MnuResume", "", &MnuShow),
      MnuSubfolders(*this, "MnuSubfolders", "", &MnuShow),
      MnuEveryMonitor(*this, "MnuEveryMonitor", "", &MnuShow),
      MnuFade(*this, "MnuFade", "", &MnuShow),
      MnuWholePicture(*this, "MnuWholePicture", "", &MnuShow),
      MnuPassOverBroken(*this, "MnuPassOverBroken", "", &MnuShow),
      MnuCaption(*this, "MnuCaption", "", &MnuShow),
      MnuCaptionPath(*this, "MnuCaptionPath", "", &MnuCaption),
      MnuCaptionName(*this, "MnuCaptionName", "", &MnuCaption),
      MnuCaptionNameAndDate(*this, "MnuCaptionNameAndDate", "", &MnuCaption),
      MnuCaptionNone(*this, "MnuCaptionNone", "", &MnuCaption),
      MnuPortraitPairs(*this, "MnuPortraitPairs", "", &MnuShow),
      MnuSoftBackground(*this, "MnuSoftBackground", "", &MnuShow),
      MnuStepKeys(*this, "MnuStepKeys", "", &MnuShow),
      listings_(machine.Lister, true),
      SSTab1(*this, "SSTab1", {FindLayout(PicturesPage)->Caption, FindLayout(SongsPage)->Caption}),
      Frame3(*this, "Frame3", &SSTab1.Page(0)),
      Modes(*this, "Modes", 4, 0, &Frame3),
      modeData_{{toolkit::Frame(*this, "ModeData(0)", &SSTab1.Page(0), false),
                  toolkit::Frame(*this, "ModeData(1)", &SSTab1.Page(0), false)}},
      Label1(*this, "Label1", &ModeData(0)),
      DirHolder(*this, "DirHolder", &ModeData(0)),
      Drive1(*this, "Drive1", machine.Files, host.StartDirectory(), &ModeData(0)),
      Dir1(*this, "Dir1", machine.Files, listings_, host.StartDirectory(), &ModeData(0)),
      File1(*this, "File1", listings_, settings::PicturePattern, Dir1.Path(), &ModeData(0)),
      Label4(*this, "Label4", &ModeData(1)),
      List1(*this, "List1", &ModeData(1), toolkit::SelectionMode::Extended),
      Command2(*this, "Command2", &ModeData(1)),
      Drive2(*this, "Drive2", machine.Files, host.StartDirectory(), &ModeData(1)),
      Dir2(*this, "Dir2", machine.Files, listings_, host.StartDirectory(), &ModeData(1)),
      File2(*this, "File2", listings_, settings::PicturePattern, Dir2.Path(), &ModeData(1)),
      Frame1(*this, "Frame1", &SSTab1.Page(0)),
      Frame2(*this, "Frame2", &Frame1, false),
      Image1(*this, "Image1", machine.Pictures, &Frame2),
      Command1(*this, "Command1", &SSTab1.Page(0)),
      List2(*this, "List2", &SSTab1.Page(1)),
      Command4(*this, "Command4", &SSTab1.Page(1)),
      Frame4(*this, "Frame4", &SSTab1.Page(1)),
      Label2(*this, "Label2", &Frame4),
      MediaPlayer1(*this, "MediaPlayer1", machine.Players, &Frame4),
      Label3(*this, "Label3", &Frame4),
      Command3(*this, "Command3", &SSTab1.Page(1)),
      Drive3(*this, "Drive3", machine.Files, host.StartDirectory(), &SSTab1.Page(1)),
      Dir3(*this, "Dir3", machine.Files, listings_, host.StartDirectory(), &SSTab1.Page(1)),
      File3(*this, "File3", listings_, SongPattern, Dir3.Path(), &SSTab1.Page(1)),
      host_(host),
      machine_(machine),
      storage_(storage),
      drive1Shown_(Drive1.Drive()),
      drive3Shown_(Drive3.Drive()) {
    Style.Caption = "Options";
    Style.BackColor = 0xF0F0F0;
    Style.BorderStyle = toolkit::FormStyle::Border::FixedSingle;
    Style.TitleBar = true;
    Style.Maximized = false;
    Style.ShowInTaskbar = true;
    Style.Moveable = true;
    Style.ClientWidth = ClientWidth;
    Style.ClientHeight = ClientHeight;
    ApplyLayout();

    // Design settings beyond boxes and captions.
    for (toolkit::MenuItem* type : {&MnuJpg, &MnuGif, &MnuBmp}) type->SetChecked(true);
    Modes(3).SetEnabled(false);
    ModeData(1).SetVisible(false);
    Image1.SetVisible(false);
    // A picture's header is read off the window thread, so that no file holds the window;
    // the picture is fitted once its size has come.
    Image1.SetLoadsInBackground(true);
    for (toolkit::Label* label : {&Label1, &DirHolder, &Label4, &Label3}) label->SetFont(DialogFont());
    Label2.SetFont(toolkit::Font{"MS Sans Serif", 9.75f, false});
    Label1.SetAlignment(toolkit::Alignment::Center);
    Label1.SetTransparent(true);
    Label4.SetAlignment(toolkit::Alignment::Center);
    for (toolkit::Label* box : {&DirHolder, &Label2}) {
        box->SetBackColor(White);
        box->SetBorder(true);
    }
    Label3.SetTransparent(true);
    // A long directory is drawn with its middle elided; the whole path is the tooltip.
    DirHolder.SetPathEllipsis(true);

    Modes.OnClick = [this](int index) { Modes_Click(index); };
    Drive1.OnChange = [this] { Drive1_Change(); };
    Drive3.OnChange = [this] { Drive3_Change(); };
    Dir1.OnChange = [this] { Dir1_Change(); };
    Dir2.OnChange = [this] { Dir2_Change(); };
    Dir3.OnChange = [this] { Dir3_Change(); };
    for (toolkit::DirListBox* dir : {&Dir1, &Dir2, &Dir3})
        dir->OnOpenFailed = [this](const std::string& path, const std::string& reason) {
            ReportFailure("The directory " + path + " cannot be opened.", reason);
        };
    Dir2.OnMouseUp = [this](int button, int shift, float x, float y) { Dir2_MouseUp(button, shift, x, y); };
    File2.OnDblClick = [this] { File2_DblClick(); };
    File3.OnDblClick = [this] { File3_DblClick(); };
    List1.OnDblClick = [this] { List1_DblClick(); };
    List2.OnDblClick = [this] { List2_DblClick(); };
    File2.OnKeyDown = [this](int key, int shift) { return File2_KeyDown(key, shift); };
    File3.OnKeyDown = [this](int key, int shift) { return File3_KeyDown(key, shift); };
    List1.OnKeyDown = [this](int key, int shift) { return List1_KeyDown(key, shift); };
    List2.OnKeyDown = [this](int key, int shift) { return List2_KeyDown(key, shift); };
    Dir2.OnKeyDown = [this](int key, int shift) { return Dir2_KeyDown(key, shift); };
    Command2.OnClick = [this] { Command2_Click(); };
    Command4.OnClick = [this] { Command4_Click(); };
    MnuJpg.OnClick = [this] { MnuJpg_Click(); };
    MnuGif.OnClick = [this] { MnuGif_Click(); };
    MnuBmp.OnClick = [this] { MnuBmp_Click(); };
    MyDuration.OnClick = [this] { MyDuration_Click(); };
    MnuExit.OnClick = [this] { MnuExit_Click(); };
    Command1.OnClick = [this] { Command1_Click(); };
    Command3.OnClick = [this] { Command3_Click(); };
    File1.OnClick = [this] { File1_Click(); };
    Image1.OnPictureSized = [this] { FitPreview(); };
    File2.OnClick = [this] { File2_Click(); };
    File3.OnClick = [this] { File3_Click(); };
    Label3.OnClick = [this] { Label3_Click(); };
    MediaPlayer1.OnClick = [this] { MediaPlayer1_Click(); };
    WireChoices();
}

Options::~Options() = default;

void Options::ApplyLayout() {
    for (toolkit::Control* control : Controls()) {
        const ControlLayout* row = FindLayout(control->Name());
        if (!row) continue;
        control->SetBounds(row->Left, row->Top, row->Width, row->Height);
        control->SetCaption(row->Caption);
    }
}

bool Options::Form_KeyDown(int key, int shift) {
    if (key == toolkit::KeyEscape && shift == 0) {
        MnuExit_Click();
        return true;
    }
    if (key == toolkit::KeyTab && (shift & toolkit::CtrlMask) && !(shift & toolkit::AltMask)) {
        const int count = SSTab1.TabCount();
        const int step = (shift & toolkit::ShiftMask) ? count - 1 : 1;
        SSTab1.SetTab((SSTab1.Tab() + step) % count);
        return true;
    }
    return false;
}

// A song of the song test ends with the window.
void Options::Form_Unload() { MediaPlayer1.Stop(); }

void Options::Modes_Click(int index) {
    // Every switch throws the list away first, also between the two list modes.
    List1.Clear();
    switch (index) {
    case 0:
        ModeData(0).SetVisible(true);
        ModeData(1).SetVisible(false);
        break;
    case 1:
        Label4.SetCaption("Directory View Listings");
        ModeData(1).SetVisible(true);
        ModeData(0).SetVisible(false);
        break;
    case 2:
        Label4.SetCaption("Image Listings");
        ModeData(1).SetVisible(true);
        ModeData(0).SetVisible(false);
        break;
    default:  // complete drive: both pages stay as they are
        break;
    }
}

void Options::Drive1_Change() { FollowDrive(Drive1, Dir1, drive1Shown_); }

void Options::Drive3_Change() { FollowDrive(Drive3, Dir3, drive3Shown_); }

void Options::FollowDrive(toolkit::DriveListBox& drive, toolkit::DirListBox& dir, std::string& shownDrive) {
    const std::string root = drive.Drive();
    std::string reason;
    if (dir.SetPath(machine_.Files.DriveDirectory(root), &reason)) {
        shownDrive = root;
        return;
    }
    drive.RestoreDrive(shownDrive);
    ReportFailure("The drive " + root + " cannot be opened.", reason);
}

void Options::Dir1_Change() {
    DirHolder.SetCaption(Dir1.Path());
    DirHolder.SetToolTipText(Dir1.Path());
    File1.SetPath(Dir1.Path());
}

void Options::Dir2_Change() { File2.SetPath(Dir2.Path()); }

void Options::Dir3_Change() { File3.SetPath(Dir3.Path()); }

void Options::Dir2_MouseUp(int button, int, float, float) {
    // The highlighted entry: until the user highlights another, the directory shown.
    if (Modes(1).Value() && button == toolkit::RightButton && Dir2.ListIndex() >= 0)
        List1.AddItem(Dir2.List(Dir2.ListIndex()));
}

void Options::File2_DblClick() {
    if (Modes(2).Value() && File2.ListIndex() >= 0) List1.AddItem(toolkit::JoinPath(File2.Path(), File2.Text()));
}

void Options::File3_DblClick() {
    if (File3.ListIndex() >= 0) List2.AddItem(toolkit::JoinPath(File3.Path(), File3.Text()));
}

// In List1 the entry removed is the current one; other selected entries stay.
void Options::List1_DblClick() { List1.RemoveItem(List1.ListIndex()); }

void Options::List2_DblClick() { List2.RemoveItem(List2.ListIndex()); }

bool Options::File2_KeyDown(int key, int shift) {
    return KeyDoes(key, shift, toolkit::KeyReturn, &Options::File2_DblClick);
}

bool Options::File3_KeyDown(int key, int shift) {
    return KeyDoes(key, shift, toolkit::KeyReturn, &Options::File3_DblClick);
}

bool Options::List1_KeyDown(int key, int shift) {
    return KeyDoes(key, shift, toolkit::KeyDelete, &Options::List1_DblClick);
}

bool Options::List2_KeyDown(int key, int shift) {
    return KeyDoes(key, shift, toolkit::KeyDelete, &Options::List2_DblClick);
}

bool Options::Dir2_KeyDown(int key, int shift) {
    if ((key != toolkit::KeyInsert && key != toolkit::KeyApps) || shift != 0) return false;
    Dir2_MouseUp(toolkit::RightButton, 0, 0, 0);
    return true;
}

bool Options::KeyDoes(int key, int shift, int wanted, void (Options::*reaction)()) {
    if (key != wanted || shift != 0) return false;
    (this->*reaction)();
    return true;
}

void Options::Command2_Click() { List1.Clear(); }

void Options::Command4_Click() { List2.Clear(); }

void Options::MnuJpg_Click() { Invert(MnuJpg); }

void Options::MnuGif_Click() { Invert(MnuGif); }

void Options::MnuBmp_Click() { Invert(MnuBmp); }

void Options::MyDuration_Click() {
    // A cancel keeps the duration there was; a text that is no duration is refused with a
    // word on what to type, and the box comes again.
    for (;;) {
        const std::optional<std::string> text = machine_.Dialog.InputBox(this, DurationPrompt, DurationTitle);
        if (!text) return;
        if (const std::optional<std::string> duration = TypedDuration(*text)) {
            MyDuration.SetCaption(*duration + " Ms");
            return;
        }
        machine_.Dialog.ShowMessage(this, DurationHelp, MessageTitle, toolkit::MessageIcon::Warning);
    }
}

// The run ends with the window (the window system ends it when its last window goes).
void Options::MnuExit_Click() { RequestClose(toolkit::CloseReason::Program); }

void Options::ReportFailure(const std::string& what, const std::string& reason) {
    machine_.Dialog.ShowMessage(this, reason.empty() ? what : what + "\n\n" + reason, MessageTitle,
                                toolkit::MessageIcon::Warning);
}

}  // namespace options
