#include "Label.h"

namespace toolkit {

Label::Label(Form& owner, std::string name) : Control(owner, std::move(name)) {}

void Label::SetCaption(const std::string& text) {
    caption_ = text;
    Changed();
}

void Label::SetFont(const Font& font) {
    font_ = font;
    Changed();
}

void Label::SetForeColor(std::uint32_t rgb) {
    foreColor_ = rgb;
    Changed();
}

void Label::SetTransparent(bool on) {
    transparent_ = on;
    Changed();
}

}  // namespace toolkit
