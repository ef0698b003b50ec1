// The fit rule and the centre rule over a box in twips, in single-precision arithmetic.
// The display window applies them to itself, the options preview to its preview frame.
#pragma once

#include "toolkit/Image.h"

namespace display {

// Scales a freshly loaded picture (stretching off, own size) down so that its longer
// side fits the box's side of the same direction; squares count as wide. Pictures that
// fit are left alone, never enlarged.
void FitPicture(float boxWidth, float boxHeight, toolkit::Image& image);

// Centres the widget in the box by its current size; negative positions are kept.
void CenterPicture(float boxWidth, float boxHeight, toolkit::Image& image);

}  // namespace display
