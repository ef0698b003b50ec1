// A soft background for a picture that does not fill its box: the picture scaled to cover
// the whole box, centred, blurred well past its detail and darkened, so that the picture
// drawn over it stands out sharp. Made from the picture as it is drawn (already scaled
// down), off the window thread; cheap: the blur runs on a grid a sixteenth of the box's
// size, which is then stretched smoothly over the box.
#pragma once

#include <cstdint>

#include "media/Picture.h"

namespace media {

// The background's brightness, out of 256, against the picture's.
constexpr std::uint32_t SoftBackgroundBrightness = 115;

// Fills background (its pixels B,G,R,X as every picture target holds them) from picture.
// Nothing happens when either has no pixels.
void MakeSoftBackground(const PixelTarget& picture, const PixelTarget& background);

}  // namespace media
