// The contract between the window manager (user32) and the display backends:
// X11 and Wayland (backends/), and headless (the seams library), each fills
// one table by name, and the window manager calls only through it, so no
// code outside the backends knows which one it has.
//
// Implements: struct Backend, and the functions that hand out the table in
// use. The Wayland module is given a table of its own calls to the layer
// (wayland_host.h); this contract is what it gives back.
// Limits: one thread; a backend is chosen once per process (or replaced by
// a test before the first window) and never changes while windows live.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/linux/win32_api.h"

namespace w32 {

struct Window;

struct Backend {
  // Connects to the display; true when windows can be made. Called before
  // every window is created, so it must be cheap once it has worked; a
  // failure is final and says why on stderr once.
  bool (*init)();

  // ---- Windows: the record is the layer's, w.native the backend's ----------
  // Makes the native window for a new record, hidden, at w.outer; false
  // when it cannot (the window is then not created).
  bool (*createWindow)(Window& w);
  void (*destroyWindow)(Window& w);  // frees w.native; the record outlives it
  void (*showWindow)(Window& w, bool show);
  void (*setTitle)(Window& w);       // w.title changed
  void (*setTopmost)(Window& w);     // w.topmost changed
  void (*setMinimized)(Window& w);   // w.minimized changed by the program
  void (*applyGeometry)(Window& w);  // w.outer or the client size changed

  // ---- Painting ---------------------------------------------------------------
  // The surface a paint draws on (device pixels, WindowScale() to each
  // logical one); null when there is none. endPaint presents what the
  // paint changed (the picture's damage) and clears the damage.
  cairo_surface_t* (*beginPaint)(Window& w);
  void (*endPaint)(Window& w);
  cairo_surface_t* (*frameOf)(Window& w);  // what the window shows now, or null

  // ---- Events and waiting ---------------------------------------------------
  // Moves native events into the input queue; waits up to timeoutMs for
  // the first one (0: do not wait, -1: wait without limit). False: nothing
  // came. Called with 0 before every message the queue hands out.
  bool (*pump)(int timeoutMs);

  // ---- The desktop ------------------------------------------------------------
  POINT (*screen)();  // size of the (virtual) screen, logical pixels, once init worked
  double (*scale)();  // device pixels per logical pixel, 1 to 4

  // ---- Optional: null takes the default, applied by the slot's one caller ----
  // The queue's wait when it has nothing to hand out: until input may have
  // come, at most timeoutMs (-1: no timer, so no limit); false when nothing
  // can ever arrive, and GetMessageW gives up. Default (user_queue.cpp):
  // pump(timeoutMs), and under a test's fake clock pump(0) and then the
  // clock moved on to the timer.
  bool (*wait)(int64_t timeoutMs) = nullptr;
  // The monitor a window is on (or was on, while minimised), in logical
  // screen pixels. Default (message_box.cpp): the whole screen.
  RECT (*monitorOf)(HWND window) = nullptr;
  // The usable part of that monitor (without the desktop's panels), logical
  // screen pixels: the minimum and a new window's size and place are kept
  // within it. Default (user_windows.cpp): monitorOf, else the whole screen.
  RECT (*workAreaOf)(HWND window) = nullptr;
  // Runs a message box no one can see, from the owner's WM_TIMER count
  // startTicks, for as long as the box is open; returns the count at its
  // end. Default (message_box.cpp): the box is a window on this backend,
  // run until it is answered.
  int (*runUnseenBox)(HWND owner, int startTicks, int ticksOpen) = nullptr;
  // Plays a sound theme's event ("dialog-warning"). Default (sound.cpp):
  // the desktop's sound theme.
  void (*playSound)(const char* event) = nullptr;
};

const Backend& HeadlessBackend();  // in the seams library only
// X11 or Wayland, the one whose init worked first (backends/desktop.cpp);
// before the choice, a table whose init makes it.
const Backend& DesktopBackend();
const Backend& CurrentBackend();  // the test hook's backend, else the desktop's
// Device pixels per logical pixel of every window (1 to 4, a fraction or
// not): the app sees logical pixels only; surfaces, native sizes and input
// are mapped here, with the functions of scale.h.
double WindowScale();

}  // namespace w32
