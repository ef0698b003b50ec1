// Lumora's colour management (and the Windows tests'): each picture converted from its
// profile to the display's, through lcms2.
#include "media/ColourConverter.h"
#include "win32/platform/PictureWorker.h"

namespace win32 {

std::unique_ptr<media::ColourManagement> ProgramColourManagement() { return std::make_unique<media::ColourConverter>(); }

}  // namespace win32
