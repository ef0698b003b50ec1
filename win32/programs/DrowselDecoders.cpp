// Drowsel's picture decoders: its nine pictures are JPEGs, so JPEG's decoder alone, and no
// other is linked into it.
#include "win32/platform/PictureWorker.h"

namespace win32 {

const media::PictureDecoders& ProgramDecoders() {
    static const media::PictureDecoders decoders = media::PictureDecoders::JpegOnly();
    return decoders;
}

}  // namespace win32
