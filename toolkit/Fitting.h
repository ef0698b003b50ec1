// The fit rule and the centre rule over a box in twips, in single-precision arithmetic.
// The display window applies them to itself, the options preview to its preview frame.
// The whole-picture rule, a choice of the show, scales by both sides instead.
#pragma once

#include "toolkit/Image.h"

namespace toolkit {

struct FittedSize {
    float Width, Height;
    bool Stretched;  // scaled down; false when the picture keeps its own size
};

// The size the fit rule gives a picture of its own size width x height in the box: its
// longer side scaled down to the box's side of the same direction (squares count as
// wide); pictures that fit are left alone, never enlarged.
FittedSize FitSize(float boxWidth, float boxHeight, float width, float height);
// The size the whole-picture rule gives it: when it is wider or taller than the box, it
// is scaled down by the smaller of the two factors, so that it fits both ways.
FittedSize FitWholeSize(float boxWidth, float boxHeight, float width, float height);
FittedSize FitSize(FitRule rule, float boxWidth, float boxHeight, float width, float height);

// Applies the rule to a freshly loaded image (stretching off, its own size).
void FitPicture(float boxWidth, float boxHeight, Image& image, FitRule rule = FitRule::LongerSide);

// Centres the widget in the box by its current size; negative positions are kept.
void CenterPicture(float boxWidth, float boxHeight, Image& image);

}  // namespace toolkit
