// The Wayland module's side of its host table: the layer's functions the
// module's files call, each handed on to the table the executable gave the
// entry point. The module is built with hidden symbols and linked with no
// undefined ones, so these are the only way into the executable.
//
// Implements: UseHost, and the layer's functions the module calls (user32,
// gdi32, desktop.h's stateful part) as forwarders.
// Limits: UseHost must have accepted a table before any of them is called.
#include "platform/linux/backends/wayland_host.h"

#include <cerrno>  // program_invocation_short_name
#include <cstdio>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/wayland.h"

namespace w32 {
namespace {
const WaylandHost* gHost = nullptr;
}  // namespace

namespace wayland {

bool UseHost(int abi, const WaylandHost* host) {
  if (abi != kWaylandHostAbi || !host) {
    std::fprintf(stderr, "%s: the Wayland module was built for host version %d, not %d\n",
                 program_invocation_short_name, kWaylandHostAbi, abi);
    return false;
  }
  gHost = host;
  return true;
}

}  // namespace wayland

Window* PeekWindowRecord(HWND window) { return gHost->peekWindow(window); }
int ClientWidth(const Window& w) { return gHost->clientWidth(&w); }
int ClientHeight(const Window& w) { return gHost->clientHeight(&w); }
void InvalidateShownWindows() { gHost->invalidateShownWindows(); }
void RequestCloseAll() { gHost->requestCloseAll(); }
double WindowScale() { return gHost->windowScale(); }

void PushInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gHost->pushInputMessage(window, message, wParam, lParam);
}
void PushInputKind(HWND window, InputKind kind, int width, int height) {
  gHost->pushInputKind(window, kind, width, height);
}

const std::vector<RECT>& Damage(const RetainedPicture* picture) { return *gHost->damage(picture); }
void ClearDamage(RetainedPicture* picture) { gHost->clearDamage(picture); }
HDC CreateSurfaceDc(cairo_surface_t* target, RetainedPicture* picture, double scale) {
  return gHost->createSurfaceDc(target, picture, scale);
}
void DestroySurfaceDc(HDC dc) { gHost->destroySurfaceDc(dc); }

namespace desktop {
int StopFd() { return gHost->stopFd(); }
bool TakeStopRequest() { return gHost->takeStopRequest(); }
void LoopIsRunning() { gHost->loopIsRunning(); }
void NotePresent() { gHost->notePresent(); }
void ShedWhenSettled() { gHost->shedWhenSettled(); }
}  // namespace desktop

}  // namespace w32

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return w32::gHost->fillRect(dc, rect, brush);
}
