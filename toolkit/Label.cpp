// A text label's state: caption, font, colours, border, alignment, how a long text is
// drawn, tooltip.
#include "Label.h"

namespace toolkit {

Label::Label(Form& owner, std::string name, Container* parent)
    : Control(owner, std::move(name), ControlKind::Label, parent) {}

void Label::SetFont(const Font& font) {
    font_ = font;
    Changed(Change::Look);
}

void Label::SetForeColor(std::uint32_t rgb) {
    foreColor_ = rgb;
    Changed(Change::Look);
}

void Label::SetBackColor(std::uint32_t rgb) {
    backColor_ = rgb;
    hasBackColor_ = true;
    Changed(Change::Look);
}

void Label::SetTransparent(bool on) {
    transparent_ = on;
    Changed(Change::Look);
}

void Label::SetBorder(bool on) {
    border_ = on;
    Changed(Change::Look);
}

void Label::SetAlignment(Alignment a) {
    alignment_ = a;
    Changed(Change::Look);
}

void Label::SetPathEllipsis(bool on) {
    pathEllipsis_ = on;
    Changed(Change::Look);
}

void Label::SetMiddleEllipsis(bool on) {
    middleEllipsis_ = on;
    Changed(Change::Look);
}

void Label::SetOutline(bool on) {
    outline_ = on;
    Changed(Change::Look);
}

void Label::SetToolTipText(const std::string& text) {
    if (toolTip_ == text) return;
    toolTip_ = text;
    Changed(Change::Look);
}

}  // namespace toolkit
