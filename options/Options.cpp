#include "options/Options.h"

namespace options {

Options::Options(OptionsHost& host, toolkit::Machine& machine) : host_(host), machine_(machine) {
    Style.Caption = "Options";
    Style.BackColor = 0xF0F0F0;
    Style.BorderStyle = toolkit::FormStyle::Border::FixedSingle;
    Style.TitleBar = true;
    Style.Maximized = false;
    Style.ShowInTaskbar = true;
    Style.Moveable = true;
    Style.ClientWidth = 8370;
    Style.ClientHeight = 7395;
}

}  // namespace options
