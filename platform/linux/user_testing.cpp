// The window manager's test seams.
//
// Implements: input injection, RunUntilIdle, RunFor, LastFrame, PixelAt,
// WritePng, PaintCount, Inspect and ResetLayer (with w32::ResetUser).
// Limits: RunFor needs the fake clock (without it, it only runs until idle);
// RunUntilIdle stops before a WM_QUIT, which stays for GetMessageW, and after
// a million messages, so a window that never validates cannot hang a test.
#include <cairo.h>

#include "platform/linux/internal.h"
#include "platform/linux/testing.h"
#include "platform/linux/user_internal.h"

using namespace w32;

namespace {

// Null when the window is gone or has no frame yet. The flush completes cairo's pending drawing,
// without which reading the pixel memory directly could miss it. Callers only borrow the surface
// and must not destroy it.
cairo_surface_t* FlushedFrame(HWND window) {
  Window* w = PeekWindowRecord(window);
  cairo_surface_t* frame = w ? CurrentBackend().frameOf(*w) : nullptr;
  if (frame) cairo_surface_flush(frame);
  return frame;
}

}  // namespace

namespace win32_testing {

// ---- Input -----------------------------------------------------------------------------
void InjectClick(HWND window, int x, int y) {
  PushInputMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PushInputMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void InjectWheel(HWND window, int delta, int x, int y) {
  Window* w = PeekWindowRecord(window);
  // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, so the client origin is
  // added. An unknown window gets no offset.
  const int left = w ? w->outer.left + kFrameLeft : 0, top = w ? w->outer.top + kFrameTop : 0;
  PushInputMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(left + x, top + y));
}

void InjectKey(HWND window, int virtualKey) {
  PushInputMessage(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
  // Bits 30 and 31 say that the key was down and is now being released; the low 1 is the repeat
  // count.
  PushInputMessage(window, WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(0xC0000001));
}

void InjectResize(HWND window, int width, int height) {
  PushInputKind(window, InputKind::Resize, width, height);
}
void InjectMinimize(HWND window) { PushInputKind(window, InputKind::Minimize); }
void InjectRestore(HWND window) { PushInputKind(window, InputKind::Restore); }
void InjectClose(HWND window) { PushInputKind(window, InputKind::Close); }

// ---- Running --------------------------------------------------------------------------------
int RunUntilIdle() {
  int count = 0;
  MSG m;
  while (count < 1000000) {
    const int got = NextMessage(&m, nullptr, 0, 0, false, true);
    // The quit has already been taken from the queue here, so it is posted again with the same
    // exit code. It is not counted.
    if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));   // left for GetMessageW
    if (got <= 0) break;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    count++;
  }
  return count;
}

void RunFor(int64_t ms) {
  if (!IsFakeClock() || ms < 0) {
    RunUntilIdle();
    return;
  }
  // Time moves from timer to timer, so each handler sees the tick it was due at. From tick 100
  // with ms = 50 and timers due at 120 and 140, the clock steps 20, 20, then 10. A timer due
  // exactly at the end still runs.
  const uint64_t end = FakeTick() + static_cast<uint64_t>(ms);
  for (;;) {
    RunUntilIdle();
    const auto next = NextTimerDue();
    if (!next || *next > end) break;
    // An overdue timer needs no step, and the unsigned difference would wrap.
    if (*next > FakeTick()) AdvanceFakeTime(static_cast<int64_t>(*next - FakeTick()));
  }
  if (FakeTick() < end) AdvanceFakeTime(static_cast<int64_t>(end - FakeTick()));
  RunUntilIdle();
}

// ---- Frames ---------------------------------------------------------------------------------
Frame LastFrame(HWND window) {
  Frame frame;
  cairo_surface_t* surface = FlushedFrame(window);
  if (!surface) return frame;
  frame.width = cairo_image_surface_get_width(surface);
  frame.height = cairo_image_surface_get_height(surface);
  frame.stride = cairo_image_surface_get_stride(surface);
  // The pixels are not copied: they point into the surface and last only as long as it does.
  frame.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  return frame;
}

COLORREF PixelAt(HWND window, int x, int y) {
  const Frame f = LastFrame(window);
  // RGB() leaves the top byte zero, so this value cannot be mistaken for white, 0x00FFFFFF.
  if (!f.pixels || x < 0 || y < 0 || x >= f.width || y >= f.height) return 0xFFFFFFFF;
  // The stride is in bytes: with 1280, a row is 320 pixels and (5, 2) is index 645.
  const uint32_t p = f.pixels[static_cast<size_t>(y) * (f.stride / 4) + x];
  // Red and blue change places: 0xFF112233 becomes 0x00332211.
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool WritePng(HWND window, const char* path) {
  cairo_surface_t* surface = FlushedFrame(window);
  return surface && path && cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
}

int PaintCount(HWND window) {
  Window* w = PeekWindowRecord(window);
  return w ? w->paints : 0;
}

WindowInfo Inspect(HWND window) {
  WindowInfo info;
  Window* w = PeekWindowRecord(window);
  if (!w) return info;
  info.visible = w->visible;
  info.minimized = w->minimized;
  info.topmost = w->topmost;
  info.enabled = w->enabled;
  // While minimised this is still the real rectangle, not the parked one of GetWindowRect, though
  // the client area is empty.
  info.outer = w->outer;
  info.client = {0, 0, ClientWidth(*w), ClientHeight(*w)};
  info.activations = w->activations;
  info.moves = w->moves;
  info.resizes = w->resizes;
  return info;
}

// ---- Reset ----------------------------------------------------------------------------------
void ResetLayer() {
  // Windows go first, because their procedures still run on WM_DESTROY and may use GDI or the
  // clock.
  DestroyAllWindowsAndClasses();
  w32::ResetGdi();
  w32::ResetClock();
  w32::ResetZonesAndLocale();
  w32::ResetUser();
  SetHeadlessScale(1);
}

}  // namespace win32_testing

void w32::ResetUser() {
  // Destruction can post messages and set the last error, so the queue and the error are reset
  // after it. Handle and atom counters carry on, which keeps old handles stale.
  DestroyAllWindowsAndClasses();
  ResetQueue();
  ResetMessageBoxes();
  ResetSound();
  SetLastError(0);
}
