// The options window's layout as data: every control and menu item with its kind, what
// holds it, its box in twips relative to that container and its design caption. The
// window applies this table to the controls it builds; the tests check the two agree.
#pragma once

#include <string_view>

#include "toolkit/Control.h"

namespace options {

struct ControlLayout {
    const char* Name;
    toolkit::ControlKind Kind;
    // The container (frame or tab page) or, for a menu item, the menu it opens from;
    // empty: the form itself, or the menu bar.
    const char* In;
    float Left, Top, Width, Height;
    const char* Caption;
};

// The client area of the window, in twips.
inline constexpr float ClientWidth = 8370;
inline constexpr float ClientHeight = 7395;

// The width of the four mode options.
inline constexpr float OptionWidth = 2280;

// The names of the two tab pages, as the tab control names them.
inline constexpr const char* PicturesPage = "SSTab1.Page0";
inline constexpr const char* SongsPage = "SSTab1.Page1";

// In creation order: a control listed later lies over an earlier one where they meet
// (Command2 over List1, Label3 over MediaPlayer1).
inline constexpr ControlLayout kLayout[] = {
    {"mnuFile", toolkit::ControlKind::MenuItem, "", 0, 0, 0, 0, "&File"},
    {"MnuExit", toolkit::ControlKind::MenuItem, "mnuFile", 0, 0, 0, 0, "E&xit"},
    {"MnuOptions", toolkit::ControlKind::MenuItem, "", 0, 0, 0, 0, "&Options"},
    {"MnuType", toolkit::ControlKind::MenuItem, "MnuOptions", 0, 0, 0, 0, "&Picture Types"},
    {"MnuJpg", toolkit::ControlKind::MenuItem, "MnuType", 0, 0, 0, 0, "JPG"},
    {"MnuGif", toolkit::ControlKind::MenuItem, "MnuType", 0, 0, 0, 0, "GIF"},
    {"MnuBmp", toolkit::ControlKind::MenuItem, "MnuType", 0, 0, 0, 0, "BMP"},
    {"MnuPng", toolkit::ControlKind::MenuItem, "MnuType", 0, 0, 0, 0, "PNG"},
    {"MnuWebp", toolkit::ControlKind::MenuItem, "MnuType", 0, 0, 0, 0, "WebP"},
    {"MnuHeic", toolkit::ControlKind::MenuItem, "MnuType", 0, 0, 0, 0, "HEIC"},
    {"MnuAvif", toolkit::ControlKind::MenuItem, "MnuType", 0, 0, 0, 0, "AVIF"},
    {"MnuDuration", toolkit::ControlKind::MenuItem, "MnuOptions", 0, 0, 0, 0, "&Picture Duration"},
    {"MyDuration", toolkit::ControlKind::MenuItem, "MnuDuration", 0, 0, 0, 0, "700 Ms"},
    // The show's choices, each a check mark.
    {"MnuShow", toolkit::ControlKind::MenuItem, "", 0, 0, 0, 0, "&Show"},
    {"MnuShuffle", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Shuffle"},
    {"MnuByDate", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "By &Date Taken"},
    {"MnuOnThisDay", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "O&n This Day"},
    {"MnuResume", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Go On Where It Stopped"},
    {"MnuSubfolders", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "Su&bfolders"},
    {"MnuEveryMonitor", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Every Monitor"},
    {"MnuFade", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Fade"},
    {"MnuWholePicture", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Whole Picture"},
    {"MnuPassOverBroken", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Pass Over Broken Pictures"},
    // The caption's kinds, one of them marked.
    {"MnuCaption", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Caption"},
    {"MnuCaptionPath", toolkit::ControlKind::MenuItem, "MnuCaption", 0, 0, 0, 0, "&Path"},
    {"MnuCaptionName", toolkit::ControlKind::MenuItem, "MnuCaption", 0, 0, 0, 0, "&Name"},
    {"MnuCaptionNameAndDate", toolkit::ControlKind::MenuItem, "MnuCaption", 0, 0, 0, 0, "Name and &Date"},
    {"MnuCaptionNone", toolkit::ControlKind::MenuItem, "MnuCaption", 0, 0, 0, 0, "N&one"},
    {"MnuPortraitPairs", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Two Portraits Side by Side"},
    {"MnuSoftBackground", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "S&oft Background"},
    {"MnuStepKeys", toolkit::ControlKind::MenuItem, "MnuShow", 0, 0, 0, 0, "&Keys Step Through"},

    {"SSTab1", toolkit::ControlKind::TabControl, "", 0, 120, 8295, 7215, ""},
    {PicturesPage, toolkit::ControlKind::TabPage, "SSTab1", 0, 0, 8295, 7215, "Pictures"},
    {SongsPage, toolkit::ControlKind::TabPage, "SSTab1", 0, 0, 8295, 7215, "MP3"},

    // Page "Pictures".
    {"Frame3", toolkit::ControlKind::Frame, PicturesPage, 5280, 480, 2535, 1935, "Mode"},
    // The options reach the Mode frame's inner edge: their first width, 2175 twips, was
    // drawn for a smaller font than the system's dialog font, in which "Single Directory
    // Display" takes up to 152 pixels at 96 DPI (Tahoma 8 pt under Wine).
    {"Modes(0)", toolkit::ControlKind::OptionButton, "Frame3", 240, 360, OptionWidth, 255, "Single Directory Display"},
    {"Modes(1)", toolkit::ControlKind::OptionButton, "Frame3", 240, 720, OptionWidth, 255, "Multi-Directory Display"},
    {"Modes(2)", toolkit::ControlKind::OptionButton, "Frame3", 240, 1080, OptionWidth, 255, "Custom Image List"},
    {"Modes(3)", toolkit::ControlKind::OptionButton, "Frame3", 240, 1440, OptionWidth, 255, "Complete Drive Display"},
    {"ModeData(0)", toolkit::ControlKind::Frame, PicturesPage, 240, 480, 4815, 6615, ""},
    {"ModeData(1)", toolkit::ControlKind::Frame, PicturesPage, 240, 360, 4815, 6700, ""},
    {"Label1", toolkit::ControlKind::Label, "ModeData(0)", 360, 0, 4215, 255, "Directory Location"},
    {"DirHolder", toolkit::ControlKind::Label, "ModeData(0)", 0, 240, 4750, 375, ""},
    {"Drive1", toolkit::ControlKind::DriveListBox, "ModeData(0)", 0, 720, 4750, 315, ""},
    {"Dir1", toolkit::ControlKind::DirListBox, "ModeData(0)", 0, 1080, 4750, 2565, ""},
    {"File1", toolkit::ControlKind::FileListBox, "ModeData(0)", 0, 3720, 4750, 2820, ""},
    {"Label4", toolkit::ControlKind::Label, "ModeData(1)", 0, 120, 4695, 255, "Directory Image List"},
    {"List1", toolkit::ControlKind::ListBox, "ModeData(1)", 0, 360, 4780, 1425, ""},
    {"Command2", toolkit::ControlKind::Button, "ModeData(1)", 3920, 380, 855, 255, "Clear"},
    {"Drive2", toolkit::ControlKind::DriveListBox, "ModeData(1)", 0, 1850, 4800, 315, ""},
    {"Dir2", toolkit::ControlKind::DirListBox, "ModeData(1)", 0, 2230, 2355, 4365, ""},
    {"File2", toolkit::ControlKind::FileListBox, "ModeData(1)", 2400, 2230, 2415, 4380, ""},
    {"Frame1", toolkit::ControlKind::Frame, PicturesPage, 5280, 2760, 2535, 3615, "Preview"},
    {"Frame2", toolkit::ControlKind::Frame, "Frame1", 120, 240, 2295, 3255, ""},
    {"Image1", toolkit::ControlKind::Image, "Frame2", 0, 0, 2295, 3255, ""},
    {"Command1", toolkit::ControlKind::Button, PicturesPage, 5640, 6600, 1815, 375, "Accept"},

    // Page "MP3".
    {"List2", toolkit::ControlKind::ListBox, SongsPage, 240, 600, 7695, 2010, ""},
    {"Command4", toolkit::ControlKind::Button, SongsPage, 7180, 615, 735, 255, "Clear"},
    {"Frame4", toolkit::ControlKind::Frame, SongsPage, 240, 2640, 6405, 735, "test Song"},
    {"Label2", toolkit::ControlKind::Label, "Frame4", 120, 240, 5775, 375, ""},
    {"MediaPlayer1", toolkit::ControlKind::MediaPlayer, "Frame4", 5880, 240, 495, 375, ""},
    {"Label3", toolkit::ControlKind::Label, "Frame4", 5880, 120, 615, 615, ""},
    {"Command3", toolkit::ControlKind::Button, SongsPage, 6840, 2880, 1095, 375, "Accept"},
    {"Drive3", toolkit::ControlKind::DriveListBox, SongsPage, 120, 3480, 3435, 315, ""},
    {"Dir3", toolkit::ControlKind::DirListBox, SongsPage, 120, 3840, 3435, 3015, ""},
    {"File3", toolkit::ControlKind::FileListBox, SongsPage, 3600, 3495, 4515, 3405, ""},
};

// The row of the control called name; null when the table has none.
inline const ControlLayout* FindLayout(std::string_view name) {
    for (const ControlLayout& row : kLayout)
        if (name == row.Name) return &row;
    return nullptr;
}

}  // namespace options
