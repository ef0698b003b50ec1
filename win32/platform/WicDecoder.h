// PNG through the Windows Imaging Component, composited over black and
// box-scaled to the wanted size.
#pragma once

#include "media/PictureDecoders.h"

namespace win32 {

// Registers WIC's decoder for PNG. It reads through the byte source and needs COM on
// the thread that decodes; a cancel is seen between strips of rows.
void RegisterWicDecoders(media::PictureDecoders& decoders);

}  // namespace win32
