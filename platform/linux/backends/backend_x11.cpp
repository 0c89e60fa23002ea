// The X11 backend.
//
// Implements: for now, the SDL backend's table.
// Limits: everything SDL's are.
#include "platform/linux/backends/desktop.h"

namespace w32 {
const Backend& X11Backend() { return SdlBackend(); }
}  // namespace w32
