// The picture decoders of Lumora (and of the Windows tests): every format media/ reads.
#include "win32/platform/PictureWorker.h"

namespace win32 {

const media::PictureDecoders& ProgramDecoders() {
    static const media::PictureDecoders decoders;
    return decoders;
}

}  // namespace win32
