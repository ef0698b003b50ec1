// The covers of the other monitors: black, or showing pictures of the show's source.
#include "display/CoverForm.h"

#include "display/MainForm.h"

namespace display {

CoverForm::CoverForm(MainForm& show, const toolkit::ScreenArea& area, toolkit::PictureSource* pictures)
    : show_(show) {
    Style.BackColor = 0x000000;
    Style.BorderStyle = toolkit::FormStyle::Border::None;
    Style.TitleBar = false;
    Style.Maximized = false;
    Style.ShowInTaskbar = false;
    Style.Area = area;
    Style.Owner = &show;
    if (!pictures) return;
    // The caption looks as the show's does; the picture is drawn under it.
    Label1 = std::make_unique<toolkit::Label>(*this, "Label1");
    Label1->SetFont(show.Label1.TextFont());
    Label1->SetForeColor(show.Label1.ForeColor());
    Label1->SetTransparent(true);
    Label1->SetBounds(show.Label1.Left(), show.Label1.Top(), show.Label1.Width(), show.Label1.Height());
    Image1 = std::make_unique<toolkit::Image>(*this, "Image1", *pictures);
    Screen = std::make_unique<PictureScreen>(*this, *Image1, *Label1, *pictures, show.Files());
}

CoverForm::~CoverForm() = default;

void CoverForm::Form_KeyPress(int character) { show_.Form_KeyPress(character); }
bool CoverForm::Form_KeyDown(int key, int shift) { return show_.Form_KeyDown(key, shift); }
void CoverForm::Form_MouseUp(int button) { show_.Form_MouseUp(button); }
void CoverForm::Form_MouseMove() { show_.Form_MouseMove(); }

bool CoverForm::Form_QueryUnload(toolkit::CloseReason reason) {
    // Log-off and shut-down close every window anyway; any other close of a cover is the
    // user's, and goes through the show's own close request (the password check).
    if (reason == toolkit::CloseReason::LogOff || reason == toolkit::CloseReason::Shutdown) return false;
    show_.EndShow(reason);
    return true;
}

}  // namespace display
