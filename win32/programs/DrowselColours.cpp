// Drowsel's colour management: none. Its nine pictures are its own, drawn with no
// profile, so no lcms2 is linked into it.
#include "win32/platform/PictureWorker.h"

namespace win32 {

std::unique_ptr<media::ColourManagement> ProgramColourManagement() { return nullptr; }

}  // namespace win32
