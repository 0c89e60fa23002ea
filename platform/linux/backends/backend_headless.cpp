// The headless backend: windows without a display, for tests and benchmarks.
// Built into the seams library only, never into the shipped program.
//
// Implements: each window's frame as a cairo RGB24 image surface of its
// client size at the scale a test set (round(size * scale)), kept between
// paints (a resize keeps the overlapping pixels, and counts as a new
// surface, so the next paint replays everything); a 3840 x 2160 virtual
// screen, whose work area a test can make smaller; its own waiting (the
// test's idle hook, then the time to the next timer passed on the fake
// clock or slept); message boxes no one sees, run until the owner has had
// the ticks the test's policy asked for; no sound; UseHeadless,
// IsHeadless, SetHeadlessScale and SetHeadlessWorkArea, which install it
// as the backend hook before the first window.
// Limits: no native events: input comes only from the injection seams.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/linux/hooks.h"
#include "platform/linux/internal.h"
#include "platform/linux/scale.h"
#include "platform/linux/testing/testing.h"
#include "platform/linux/user32/user_internal.h"

namespace w32 {
namespace {

bool Init() { return true; }

cairo_surface_t* NewFrame(int width, int height) {
  return cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
}

bool CreateFrame(Window& w) {
  const double scale = TestHooks().backendScale;
  w.frame = NewFrame(DeviceLength(ClientWidth(w), scale), DeviceLength(ClientHeight(w), scale));
  w.surfaceGeneration++;
  if (cairo_surface_status(w.frame) == CAIRO_STATUS_SUCCESS) return true;
  cairo_surface_destroy(w.frame);
  w.frame = nullptr;
  return false;
}

void DestroyFrame(Window& w) {
  if (w.frame) cairo_surface_destroy(w.frame);
  w.frame = nullptr;
}

void Nothing(Window&) {}
void NothingShown(Window&, bool) {}

// Keeps the overlapping part of the old picture, as a real window would;
// what the window shows is then no longer what its retained picture says
// (a side that shrank and grew back holds black), so it is a new surface.
void Regrow(Window& w) {
  if (w.minimized || !w.frame) return;
  const double scale = TestHooks().backendScale;
  const int width = std::max(DeviceLength(ClientWidth(w), scale), 1);
  const int height = std::max(DeviceLength(ClientHeight(w), scale), 1);
  if (cairo_image_surface_get_width(w.frame) == width &&
      cairo_image_surface_get_height(w.frame) == height) {
    return;
  }
  cairo_surface_t* grown = NewFrame(width, height);
  if (cairo_surface_status(grown) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(grown);
    return;
  }
  cairo_t* cr = cairo_create(grown);
  cairo_set_source_surface(cr, w.frame, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(w.frame);
  w.frame = grown;
  w.surfaceGeneration++;
}

cairo_surface_t* BeginPaint(Window& w) { return w.frame; }
void EndPaint(Window& w) { ClearDamage(w.picture.get()); }
bool Pump(int) { return false; }
cairo_surface_t* FrameOf(Window& w) { return w.frame; }
POINT Screen() { return {3840, 2160}; }
double Scale() { return TestHooks().backendScale; }
RECT WorkArea(HWND) { return TestHooks().backendWorkArea; }

// Nothing comes from outside: what the test's idle hook does, else the
// next timer, is all there is.
bool Wait(int64_t timeoutMs) {
  const Hooks& hooks = TestHooks();
  if (hooks.idle) {
    hooks.idle();
    if (AnythingPending()) return true;
  }
  if (timeoutMs < 0) return false;
  if (hooks.advance) {
    hooks.advance(timeoutMs);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }
  return true;
}

int OwnerTicks(HWND owner) {
  const Window* w = PeekWindowRecord(owner);
  return w ? w->timers : 0;
}

// No one can answer the box: it stays open while the owner's timers run
// for the ticks the test asked for.
int RunUnseenBox(HWND owner, int startTicks, int ticksOpen) {
  int ticks = startTicks;
  while (OwnerTicks(owner) - startTicks < ticksOpen && HasTimers(owner) && RunOneMessage()) {
    ticks = std::max(ticks, OwnerTicks(owner));
  }
  return std::max(ticks, OwnerTicks(owner));
}

void Silent(const char*) {}

const Backend kHeadless{
    .init = Init,
    .createWindow = CreateFrame,
    .destroyWindow = DestroyFrame,
    .showWindow = NothingShown,
    .setTitle = Nothing,
    .setTopmost = Nothing,
    .setMinimized = Nothing,
    .applyGeometry = Regrow,
    .beginPaint = BeginPaint,
    .endPaint = EndPaint,
    .frameOf = FrameOf,
    .pump = Pump,
    .screen = Screen,
    .scale = Scale,
    .wait = Wait,
    .workAreaOf = WorkArea,
    .runUnseenBox = RunUnseenBox,
    .playSound = Silent,
};

}  // namespace

const Backend& HeadlessBackend() { return kHeadless; }

}  // namespace w32

// A backend already holding windows is kept: they live on it.
void win32_testing::UseHeadless() {
  if (w32::AllWindows().empty()) w32::TestHooks().backend = &w32::HeadlessBackend();
}

bool win32_testing::IsHeadless() { return w32::TestHooks().backend == &w32::HeadlessBackend(); }

void win32_testing::SetHeadlessWorkArea(RECT area) { w32::TestHooks().backendWorkArea = area; }

void win32_testing::SetHeadlessScale(double scale) {
  w32::TestHooks().backendScale = std::isfinite(scale) ? std::clamp(scale, 1.0, 4.0) : 1.0;
}
