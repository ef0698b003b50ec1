// A text label drawn by the window binding.
#pragma once

#include <cstdint>
#include <string>

#include "Control.h"

namespace toolkit {

struct Font {
    std::string Name = "MS Sans Serif";
    float SizePoints = 8.25f;
    bool Bold = false;
};

class Label : public Control {
public:
    Label(Form& owner, std::string name);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);

    const Font& TextFont() const { return font_; }
    void SetFont(const Font& font);
    std::uint32_t ForeColor() const { return foreColor_; }  // 0xRRGGBB
    void SetForeColor(std::uint32_t rgb);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

private:
    std::string caption_;
    Font font_;
    std::uint32_t foreColor_ = 0x000000;
    bool transparent_ = false;
};

}  // namespace toolkit
