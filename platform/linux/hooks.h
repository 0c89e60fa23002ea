// The places where a test build reaches into the Linux layer. Private to the
// layer (its folders and testing/); the app never includes this file.
//
// Implements: one table of optional hooks. The shipped program leaves every
// one empty and runs on the real clock, the system's zones and locale and the
// desktop backends; the seams library (testing/) fills them in.
// Limits: one thread; a hook is called on the thread that created the windows.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/win32_api.h"

namespace w32 {

struct Backend;
namespace gdi {
struct Recording;
}

// One drawing call as the app made it, before any clipping or rejection.
struct DrawCall {
  enum class What { Fill, RoundRect, Ellipse, Line, Text, Blit };
  What what = What::Fill;
  HDC dc = nullptr;
  RECT rect{};          // Line: {x0, y0, x1, y1}; Blit: destination
  int cornerWidth = 0;  // RoundRect
  int cornerHeight = 0;
  HBRUSH brush = nullptr;       // Fill: the brush passed (the DC's for the others)
  const WCHAR* text = nullptr;  // Text
  size_t length = 0;
  UINT format = 0;
};

struct Hooks {
  // Replaces the display: windows are created on this backend.
  const Backend* backend = nullptr;
  double backendScale = 1;  // its device pixels per logical pixel, 1 to 4
  RECT backendWorkArea{};   // its work area, logical pixels; empty: the whole screen
  // A fake clock: wall time in ms since the epoch, local time, the tick count,
  // and moving both on while GetMessageW would otherwise wait for a timer.
  int64_t (*utcMs)() = nullptr;
  void (*localTime)(SYSTEMTIME* out) = nullptr;
  uint64_t (*tickMs)() = nullptr;
  void (*advance)(int64_t ms) = nullptr;
  // Replaces the enumerated zone list with these Windows keys.
  const std::vector<std::wstring>* zoneKeys = nullptr;
  // Replaces the user's locale name ("de_DE") when not empty.
  std::string locale;
  // Called by the headless backend's wait before it lets the time pass.
  void (*idle)() = nullptr;
  // A message box opened without a display: returns how many WM_TIMER
  // messages its owner receives before it closes; closed reports them.
  int (*messageBoxOpened)(HWND owner, const std::wstring& caption, const std::wstring& text,
                          UINT type, int depth) = nullptr;
  void (*messageBoxClosed)(int ticksInside) = nullptr;
  void (*beeped)(UINT type) = nullptr;
  // Every drawing call, as made.
  void (*drawn)(const DrawCall& call) = nullptr;
  // A recorded bitmap was copied whole onto a window's retained picture;
  // partial: only what changed was replayed.
  void (*replayed)(cairo_surface_t* picture, const gdi::Recording& source, bool partial) = nullptr;
  // While set, drawing uses empty caches of its own (layouts, glyph masks,
  // figure and line plans) instead of the kept ones: a replay then draws
  // what a process that never drew before draws. gdi::ForgetLayouts and
  // gdi::ForgetPlans empty them.
  bool coldCaches = false;
};

Hooks& TestHooks();

}  // namespace w32
