// The Wayland backend.
//
// Implements: nothing yet: its init always fails.
// Limits: no Wayland.
#include "platform/linux/backends/desktop.h"

namespace w32 {
namespace {
bool Init() { return false; }
bool Create(Window&) { return false; }
void Nothing(Window&) {}
void NothingShown(Window&, bool) {}
cairo_surface_t* NoSurface(Window&) { return nullptr; }
bool Pump(int) { return false; }
double Scale() { return 1; }
const Backend kWayland{Init,    Create,    Nothing, NothingShown, Nothing,   Nothing,      Nothing,
                       Nothing, NoSurface, Nothing, Pump,         NoSurface, {1920, 1080}, Scale};
}  // namespace
const Backend& WaylandBackend() { return kWayland; }
}  // namespace w32
