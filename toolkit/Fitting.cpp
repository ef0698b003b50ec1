// The fit and centre rules. Every quotient and product is a float operation, so each
// value is rounded to single precision exactly once, as the widget holds it.
#include "toolkit/Fitting.h"

#include <algorithm>

namespace toolkit {

FittedSize FitSize(float boxWidth, float boxHeight, float width, float height) {
    FittedSize out{width, height, false};
    if (width >= height) {
        if (width > boxWidth) {
            const float f = boxWidth / width;
            out = {width * f, height * f, true};
        }
    } else if (height > boxHeight) {
        const float f = boxHeight / height;
        out = {width * f, height * f, true};
    }
    return out;
}

FittedSize FitWholeSize(float boxWidth, float boxHeight, float width, float height) {
    if (width <= boxWidth && height <= boxHeight) return {width, height, false};
    // The side that limits gets the box's own length exactly; the other follows.
    if (boxWidth / width <= boxHeight / height) {
        const float f = boxWidth / width;
        return {boxWidth, std::min(boxHeight, height * f), true};
    }
    const float f = boxHeight / height;
    return {std::min(boxWidth, width * f), boxHeight, true};
}

FittedSize FitSize(FitRule rule, float boxWidth, float boxHeight, float width, float height) {
    return rule == FitRule::Whole ? FitWholeSize(boxWidth, boxHeight, width, height)
                                  : FitSize(boxWidth, boxHeight, width, height);
}

void FitPicture(float boxWidth, float boxHeight, Image& image, FitRule rule) {
    const FittedSize fit = FitSize(rule, boxWidth, boxHeight, image.Width(), image.Height());
    if (!fit.Stretched) return;
    image.SetStretch(true);
    // The longer side first, as the rule sets them.
    if (image.Width() >= image.Height()) {
        image.SetWidth(fit.Width);
        image.SetHeight(fit.Height);
    } else {
        image.SetHeight(fit.Height);
        image.SetWidth(fit.Width);
    }
}

void CenterPicture(float boxWidth, float boxHeight, Image& image) {
    image.SetLeft((boxWidth - image.Width()) / 2.0f);
    image.SetTop((boxHeight - image.Height()) / 2.0f);
}

}  // namespace toolkit
