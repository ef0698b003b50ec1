// Picture sizes for the toolkit's images, read from the files' headers by the programs'
// decoders: upright, and refused, with the reason, when the picture could not be decoded
// within the memory limit.
#pragma once

#include <string>

#include "toolkit/Image.h"

namespace win32 {

class WinPictureSource : public toolkit::PictureSource {
public:
    toolkit::PictureSize ReadSize(const std::string& path) override;
};

}  // namespace win32
