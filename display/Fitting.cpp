// The fit and centre rules. Every quotient and product is a float operation, so each
// value is rounded to single precision exactly once, as the widget holds it.
#include "display/Fitting.h"

namespace display {

void FitPicture(float boxWidth, float boxHeight, toolkit::Image& image) {
    const float w = image.Width();
    const float h = image.Height();
    if (w >= h) {
        if (w > boxWidth) {
            const float f = boxWidth / w;
            image.SetStretch(true);
            image.SetWidth(image.Width() * f);
            image.SetHeight(image.Height() * f);
        }
    } else if (h > boxHeight) {
        const float f = boxHeight / h;
        image.SetStretch(true);
        image.SetHeight(image.Height() * f);
        image.SetWidth(image.Width() * f);
    }
}

void CenterPicture(float boxWidth, float boxHeight, toolkit::Image& image) {
    image.SetLeft((boxWidth - image.Width()) / 2.0f);
    image.SetTop((boxHeight - image.Height()) / 2.0f);
}

}  // namespace display
