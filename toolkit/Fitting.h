// The fit rule and the centre rule over a box in twips, in single-precision arithmetic.
// The display window applies them to itself, the options preview to its preview frame.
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

// Applies the fit rule to a freshly loaded image (stretching off, its own size).
void FitPicture(float boxWidth, float boxHeight, Image& image);

// Centres the widget in the box by its current size; negative positions are kept.
void CenterPicture(float boxWidth, float boxHeight, Image& image);

}  // namespace toolkit
