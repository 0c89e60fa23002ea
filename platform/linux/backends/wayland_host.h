// What the executable and the Wayland module (a plugin opened at run time)
// give each other: the module's one entry point, and the host table, the
// only calls into the layer the module makes. The executable exports
// nothing for it; everything goes through this table.
//
// Implements: WaylandHost, kWaylandHostAbi, the entry's name and type.
// Limits: the module also reads the layer's window record (Window, in
// user32/user_internal.h) and returns a Backend (backend.h): the ABI number
// covers their layout too, so a change to any of the three bumps it.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/linux/user32/user_internal.h"

namespace w32 {

// The version of this table, of Backend and of Window the two sides were
// built with; the module refuses any other.
constexpr int kWaylandHostAbi = 1;

struct WaylandHost {
  // ---- Windows (user_windows.cpp) --------------------------------------------------
  Window* (*peekWindow)(HWND window);  // null when not a window
  int (*clientWidth)(const Window* w);
  int (*clientHeight)(const Window* w);
  void (*invalidateShownWindows)();
  void (*requestCloseAll)();
  double (*windowScale)();
  // ---- The input queue (user_queue.cpp) --------------------------------------------
  void (*pushInputMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void (*pushInputKind)(HWND window, InputKind kind, int width, int height);
  // ---- Pictures (gdi32) ----------------------------------------------------------------
  const std::vector<RECT>* (*damage)(const RetainedPicture* picture);
  void (*clearDamage)(RetainedPicture* picture);
  HDC (*createSurfaceDc)(cairo_surface_t* target, RetainedPicture* picture, double scale);
  void (*destroySurfaceDc)(HDC dc);
  int (*fillRect)(HDC dc, const RECT* rect, HBRUSH brush);
  // ---- The process's desktop state (desktop.cpp) -------------------------------------
  int (*stopFd)();
  bool (*takeStopRequest)();
  void (*loopIsRunning)();
  void (*notePresent)();
  void (*shedWhenSettled)();
};

// The module's entry: its backend table, or null (after one line on stderr)
// when abi is not the one it was built for.
using WaylandEntry = const Backend* (*)(int abi, const WaylandHost* host);
inline constexpr const char* kWaylandEntryName = "marbelquist_wayland_backend";

}  // namespace w32
