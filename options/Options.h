// The options window of Lumora: edits the settings of the show (mode, directories, picture
// list, songs, picture types, duration), previews pictures and test-plays songs. Its state
// is what its controls hold; the settings file is read when it loads and written on Accept.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "options/OptionsHost.h"
#include "settings/Choices.h"
#include "settings/Settings.h"
#include "toolkit/Button.h"
#include "toolkit/DirListBox.h"
#include "toolkit/DriveListBox.h"
#include "toolkit/FileListBox.h"
#include "toolkit/Form.h"
#include "toolkit/Frame.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/Machine.h"
#include "toolkit/MediaPlayer.h"
#include "toolkit/Menu.h"
#include "toolkit/OptionGroup.h"

namespace options {

class Options : public toolkit::Form {
public:
    // The files the song list shows (the picture lists: settings::PicturePattern).
    static constexpr const char* SongPattern = "*.MP3";
    static constexpr const char* DurationPrompt =
        "Enter how long you want each picture to be shown.  The Time is in Mili-seconds....1000 = 1 second";
    static constexpr const char* DurationTitle = "Change Picture Duration Period";
    // What a typed text that is no duration is answered with.
    static constexpr const char* DurationHelp =
        "Type the time in milliseconds, such as 5000 for five seconds: a whole number from 1 to 2147483647.";
    // The title of the message boxes that report a failure or ask.
    static constexpr const char* MessageTitle = "Lumora";
    // Asked when the window is to close with changes not accepted.
    static constexpr const char* CloseQuestion =
        "Your changes have not been saved.\n\nClose the Options window without saving them?";

    // The drive, directory and file lists start in the directory the process was started
    // in; the window's player comes from the machine's player factory; the settings are
    // read from and saved to storage.
    Options(OptionsHost& host, toolkit::Machine& machine, settings::SettingsStorage& storage);
    ~Options() override;

    // Menu.
    toolkit::MenuItem mnuFile;
    toolkit::MenuItem MnuExit;
    toolkit::MenuItem MnuOptions;
    toolkit::MenuItem MnuType;
    toolkit::MenuItem MnuJpg;
    toolkit::MenuItem MnuGif;
    toolkit::MenuItem MnuBmp;
    toolkit::MenuItem MnuPng;   // with its check mark the picture lists take "*.png" too
    toolkit::MenuItem MnuWebp;  // and "*.webp"
    toolkit::MenuItem MnuHeic;  // and "*.heic", "*.heif", "*.hif"
    toolkit::MenuItem MnuAvif;  // and "*.avif"
    toolkit::MenuItem MnuDuration;
    toolkit::MenuItem MyDuration;  // its caption holds the duration: the text, then " Ms"
    // The show's choices, each a check mark; all off at creation.
    toolkit::MenuItem MnuShow;
    toolkit::MenuItem MnuShuffle;
    toolkit::MenuItem MnuByDate;
    toolkit::MenuItem MnuOnThisDay;
    toolkit::MenuItem MnuResume;
    toolkit::MenuItem MnuSubfolders;
    toolkit::MenuItem MnuEveryMonitor;
    toolkit::MenuItem MnuFade;
    toolkit::MenuItem MnuWholePicture;
    toolkit::MenuItem MnuPassOverBroken;
    // The caption's submenu: one of its marks is set, Path's at creation.
    toolkit::MenuItem MnuCaption;
    toolkit::MenuItem MnuCaptionPath;
    toolkit::MenuItem MnuCaptionName;
    toolkit::MenuItem MnuCaptionNameAndDate;
    toolkit::MenuItem MnuCaptionNone;
    toolkit::MenuItem MnuPortraitPairs;
    toolkit::MenuItem MnuSoftBackground;
    toolkit::MenuItem MnuStepKeys;

private:
    // Every directory and file list of the window lists through it; it holds their
    // listings until the load is done.
    toolkit::SharedLister listings_;

public:
    toolkit::TabControl SSTab1;

    // Page "Pictures".
    toolkit::Frame Frame3;
    toolkit::OptionGroup Modes;  // Modes(0) to Modes(3): the mode, 0 single directory .. 3 complete drive

private:
    std::array<toolkit::Frame, 2> modeData_;

public:
    // ModeData(0): the single-directory page; ModeData(1): the list page, on the same spot.
    toolkit::Frame& ModeData(int index) { return modeData_.at(static_cast<size_t>(index)); }

    toolkit::Label Label1;
    toolkit::Label DirHolder;  // the directory of single-directory mode
    toolkit::DriveListBox Drive1;
    toolkit::DirListBox Dir1;
    toolkit::FileListBox File1;
    toolkit::Label Label4;
    toolkit::ListBox List1;  // the directories (mode 1) or pictures (mode 2) of the show
    toolkit::Button Command2;
    toolkit::DriveListBox Drive2;
    toolkit::DirListBox Dir2;
    toolkit::FileListBox File2;
    toolkit::Frame Frame1;
    toolkit::Frame Frame2;  // the preview box
    toolkit::Image Image1;
    toolkit::Button Command1;

    // Page "MP3".
    toolkit::ListBox List2;  // the songs, in play order
    toolkit::Button Command4;
    toolkit::Frame Frame4;
    toolkit::Label Label2;  // the name of the song chosen for the song test
    toolkit::MediaPlayer MediaPlayer1;
    toolkit::Label Label3;  // the song test's click area, over MediaPlayer1
    toolkit::Button Command3;
    toolkit::DriveListBox Drive3;
    toolkit::DirListBox Dir3;
    toolkit::FileListBox File3;

    // False until SaveOptions has written the settings file; then it writes no more.
    bool Saved = false;

    // Window events.
    void Form_Load() override;
    // A close with changes since the load that Accept has not saved asks first whether to
    // close without saving them; No refuses the close. Log-off and shut-down never ask.
    bool Form_QueryUnload(toolkit::CloseReason reason) override;
    void Form_Unload() override;
    // Escape closes the window as Exit does; Ctrl+Tab and Ctrl+Shift+Tab go to the next
    // and the previous page.
    bool Form_KeyDown(int key, int shift) override;

    // Control events.
    void Modes_Click(int index);
    void Drive1_Change();
    void Drive3_Change();
    void Dir1_Change();
    void Dir2_Change();
    void Dir3_Change();
    void Dir2_MouseUp(int button, int shift, float x, float y);
    void File2_DblClick();
    void File3_DblClick();
    void List1_DblClick();
    void List2_DblClick();
    // Enter on a file list entry does what its double-click does; Delete on an entry of
    // List1 or List2 removes it, as its double-click does.
    bool File2_KeyDown(int key, int shift);
    bool File3_KeyDown(int key, int shift);
    bool List1_KeyDown(int key, int shift);
    bool List2_KeyDown(int key, int shift);
    // Insert or the context-menu key on a highlighted folder of Dir2 adds it, as the
    // right-button release does.
    bool Dir2_KeyDown(int key, int shift);
    void Command2_Click();
    void Command4_Click();
    void MnuJpg_Click();
    void MnuGif_Click();
    void MnuBmp_Click();
    // The PNG, WebP, HEIC and AVIF check marks (options/ChoiceMarks.cpp); each check mark of the Show
    // menu inverts itself, and a caption item marks itself alone among the caption's.
    void MnuPng_Click();
    void MnuWebp_Click();
    void MnuHeic_Click();
    void MnuAvif_Click();
    void MnuCaption_Click(settings::CaptionKind kind);
    void MyDuration_Click();
    void MnuExit_Click();
    void Command1_Click();  // Accept, on either page
    void Command3_Click();
    void File1_Click();
    void File2_Click();
    void File3_Click();
    void Label3_Click();
    void MediaPlayer1_Click();  // the player's face, pressed: the song test as Label3

    // Procedures.
    // Writes the controls to the settings file, once: while Saved is true it does
    // nothing. When the file cannot be written the user is told why and Saved stays
    // false, so every edit is still in the window for another try. A file that was there
    // but could not be read whole when the window loaded is replaced only when the user
    // says so, and the lines the window did not change are written as they stood.
    void SaveOptions();
    // Shows the picture name in dir in the preview box, fitted into Frame2 and centred
    // there. A picture that cannot be loaded leaves the box empty, silently.
    void PreviewPicture(const std::string& dir, const std::string& name);

private:
    // Sets every control's box and caption from the layout table.
    void ApplyLayout();
    // The load sequence: fills the controls from the settings file. False when it stopped
    // at a failure and the fallback must run.
    bool LoadSettings();
    void LoadFallback();
    // Both Accept buttons: save, then close, unless the save failed.
    void Accept();
    // The settings as the controls hold them, as SaveOptions writes them.
    settings::Settings ShownSettings() const;
    // A drive list's change: its directory list goes to the drive's current directory.
    // When it cannot, the drive list goes back to the drive it showed before and the
    // user is told why; nothing else changes.
    void FollowDrive(toolkit::DriveListBox& drive, toolkit::DirListBox& dir, std::string& shownDrive);
    // A file list's click: the picture of its selected entry in the preview.
    void PreviewSelected(const toolkit::FileListBox& list);
    // The picture loaded in Image1, its size known: fitted into Frame2, centred and shown.
    void FitPreview();
    // A key event's answer: when key is wanted, without Shift, Ctrl or Alt, the reaction
    // runs and the key is taken.
    bool KeyDoes(int key, int shift, int wanted, void (Options::*reaction)());
    // A message box with OK that says what failed and why.
    void ReportFailure(const std::string& what, const std::string& reason);
    // The choices (options/ChoiceMarks.cpp): the check marks' click events; the choices the
    // check marks hold, and setting them; the picture lists' patterns after the marks.
    void WireChoices();
    settings::Choices MenuChoices() const;
    void ApplyChoices(const settings::Choices& choices);
    void FollowPictureTypes();

    OptionsHost& host_;
    toolkit::Machine& machine_;
    settings::SettingsStorage& storage_;
    // The drives Drive1 and Drive3 showed after their last change that went through.
    std::string drive1Shown_, drive3Shown_;
    // The settings file was there but could not be read whole: what Accept asks before it
    // replaces the file, until the user has agreed; empty when it does not ask.
    std::string replaceQuestion_;
    // What the load could not read, in words for the message as the window opens; the
    // field whose line a file cut short was missing.
    std::string unread_;
    settings::SettingsField cutShortAt_ = settings::SettingsField::None;
    // The JPG, GIF and BMP lines that were neither True nor False, as they stood: a save
    // writes each back while its tick is as the load set it.
    std::array<std::optional<std::string>, 3> keptFlagLines_;
    // The lines after the BMP line of the file loaded: a save writes them back, with this
    // window's choices in them.
    std::vector<std::string> laterLines_;
    // The file's text as the controls held it once the window had loaded.
    std::optional<std::string> loadedText_;
};

}  // namespace options
