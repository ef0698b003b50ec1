// The show's steps: load, picture change, grace-period count, exit on mouse move, and
// centring the picture at its own size.
#include "fixedshow/DrowselWindow.h"

#include <utility>

#include "toolkit/FileSystem.h"
#include "toolkit/Fitting.h"

namespace fixedshow {

MainForm::MainForm(toolkit::WindowSystem& windows, toolkit::PictureSource& pictures,
                   std::string programDir)
    : Image1(*this, "Image1", pictures),
      Timer1(*this, "Timer1", 100, true),
      PictureChanger(*this, "PictureChanger", 1000, true),
      windows_(windows),
      programDir_(std::move(programDir)) {
    Style.Caption.clear();
    Style.BackColor = 0x000080;
    Style.BorderStyle = toolkit::FormStyle::Border::FixedSingle;
    Style.TitleBar = false;
    Style.Maximized = true;
    Style.ShowInTaskbar = false;
    Style.Moveable = false;
    Image1.SetStretch(false);
    Timer1.OnTick = [this] { Timer1_Timer(); };
    PictureChanger.OnTick = [this] { PictureChanger_Timer(); };
}

void MainForm::Form_Load() {
    PicNo = 1;
    windows_.Show(*this);
    PictureChanger_Timer();  // advances to picture 2
    CenterPic();
}

void MainForm::PictureChanger_Timer() {
    PicNo = static_cast<std::uint8_t>(PicNo + 1);
    if (PicNo > 9) PicNo = 1;
    // A missing or unreadable picture leaves Image1 empty: this second shows only the
    // background, and the next tick moves on to the next number as usual.
    // Without its directory the program has no pictures: the background shows.
    Image1.LoadPicture(programDir_.empty() ? std::string()
                                           : toolkit::JoinPath(programDir_, std::to_string(PicNo) + ".jpg"));
    CenterPic();
}

void MainForm::Timer1_Timer() {
    TickCount = static_cast<std::int16_t>(TickCount + 1);
    if (TickCount > 11) Timer1.SetEnabled(false);
}

void MainForm::Form_MouseMove() {
    // Moves over the picture arrive here as well: Image1 has no mouse handling of its own.
    if (!Timer1.Enabled()) windows_.EndProgram();
}

void MainForm::CenterPic() {
    // On the window's outer size, in twips, fractions kept; a picture larger than the
    // window gets a negative offset and is cut off equally on both sides.
    toolkit::CenterPicture(Width(), Height(), Image1);
}

}  // namespace fixedshow
