// A text label: caption, font, colours, border, alignment, tooltip. Transparent labels
// show what lies under them; opaque ones fill their box with their back colour. A label
// that holds a path may draw it with its middle elided ("C:\Pictures\...\Holiday") when it
// is too long for the box, any label its text shortened in the middle at word boundaries,
// and with a dark outline; the caption stays whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Control.h"

namespace toolkit {

struct Font {
    std::string Name = "MS Sans Serif";
    float SizePoints = 8.25f;
    bool Bold = false;
    // The system's dialog font at the window's DPI, in place of Name and SizePoints.
    bool System = false;
};

enum class Alignment { Left, Center, Right };

class Label : public Control {
public:
    Label(Form& owner, std::string name, Container* parent = nullptr);

    const Font& TextFont() const { return font_; }
    void SetFont(const Font& font);
    std::uint32_t ForeColor() const { return foreColor_; }  // 0xRRGGBB
    void SetForeColor(std::uint32_t rgb);
    // The back colour of an opaque label; unset, the container's own (the form's colour,
    // or the dialog colour inside frames and tab pages).
    bool HasBackColor() const { return hasBackColor_; }
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t rgb);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    bool Border() const { return border_; }  // a single line around the box
    void SetBorder(bool on);
    Alignment TextAlignment() const { return alignment_; }
    void SetAlignment(Alignment a);
    bool PathEllipsis() const { return pathEllipsis_; }
    void SetPathEllipsis(bool on);
    // A text too long for the box drawn shortened in its middle, at word boundaries
    // (toolkit/Shortening.h), instead of cut at the box's edge.
    bool MiddleEllipsis() const { return middleEllipsis_; }
    void SetMiddleEllipsis(bool on);
    // The text drawn with a thin dark outline, as wide as a pixel at 96 DPI, so that it
    // reads on any picture.
    bool Outline() const { return outline_; }
    void SetOutline(bool on);
    // Shown when the pointer rests on the label; empty: none.
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(const std::string& text);

    // From the binding: a click on the label's box.
    void Click() {
        if (OnClick) OnClick();
    }
    std::function<void()> OnClick;

private:
    Font font_;
    std::uint32_t foreColor_ = 0x000000;
    std::uint32_t backColor_ = 0xFFFFFF;
    bool hasBackColor_ = false;
    bool transparent_ = false;
    bool border_ = false;
    Alignment alignment_ = Alignment::Left;
    bool pathEllipsis_ = false;
    bool middleEllipsis_ = false;
    bool outline_ = false;
    std::string toolTip_;
};

}  // namespace toolkit
