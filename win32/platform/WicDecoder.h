// BMP and PNG through the Windows Imaging Component, composited over black and
// box-scaled to the wanted size.
#pragma once

#include <string>

#include "media/PictureHeader.h"
#include "media/Pictures.h"

namespace win32 {

// Decodes the file at path, whose header has been read into header (and checked
// against MaxPictureBytes), to exactly the target's size. A cancel is seen between
// strips of rows.
bool DecodeWithWic(const std::string& path, const PictureHeader& header, const PixelTarget& target,
                   DecodeControl& control);

}  // namespace win32
