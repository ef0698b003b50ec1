#include "display/CoverForm.h"

#include "display/MainForm.h"

namespace display {

CoverForm::CoverForm(MainForm& show, const toolkit::ScreenArea& area) : show_(show) {
    Style.BackColor = 0x000000;
    Style.BorderStyle = toolkit::FormStyle::Border::None;
    Style.TitleBar = false;
    Style.Maximized = false;
    Style.ShowInTaskbar = false;
    Style.Area = area;
    Style.Owner = &show;
}

void CoverForm::Form_KeyPress(int character) { show_.Form_KeyPress(character); }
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
