// The headless backend: windows without a display, for tests and benchmarks.
//
// Implements: each window's frame as a cairo RGB24 image surface of its
// client size times the scale a test set, kept between paints (a resize
// keeps the overlapping pixels);
// a 3840 x 2160 virtual screen; the backend choice made at the first window.
// Limits: no native events: input comes only from the injection seams.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/linux/internal.h"
#include "platform/linux/testing.h"
#include "platform/linux/user_internal.h"

namespace w32 {
namespace {

bool headlessAsked = false;   // UseHeadless() was called
int chosen = 0;               // 0 undecided, 1 headless, 2 SDL
int headlessScale = 1;        // SetHeadlessScale()

bool Init() { return true; }

cairo_surface_t* NewFrame(int width, int height) {
  return cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1),
                                    std::max(height, 1));
}

bool CreateFrame(Window& w) {
  w.frame = NewFrame(ClientWidth(w) * headlessScale, ClientHeight(w) * headlessScale);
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

// Keeps the overlapping part of the old picture, as a real window would.
void Regrow(Window& w) {
  if (w.minimized || !w.frame) return;
  const int width = std::max(ClientWidth(w) * headlessScale, 1);
  const int height = std::max(ClientHeight(w) * headlessScale, 1);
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
}

cairo_surface_t* BeginPaint(Window& w) { return w.frame; }
void EndPaint(Window& w) { ClearDamage(w.picture.get()); }
bool Pump(int) { return false; }
cairo_surface_t* FrameOf(Window& w) { return w.frame; }

const Backend kHeadless{Init,         CreateFrame, DestroyFrame, NothingShown, Nothing,
                        Nothing,      Nothing,     Regrow,       BeginPaint,   EndPaint,
                        Pump,         FrameOf,     {3840, 2160}};

void Choose() {
  if (chosen) return;
  const char* env = std::getenv("MARBELQUIST_BACKEND");
  chosen = headlessAsked || (env && std::strcmp(env, "headless") == 0) ? 1 : 2;
}

}  // namespace

const Backend& HeadlessBackend() { return kHeadless; }

bool BackendIsHeadless() {
  Choose();
  return chosen == 1;
}

int WindowScale() { return BackendIsHeadless() ? headlessScale : SdlScale(); }

const Backend& CurrentBackend() { return BackendIsHeadless() ? kHeadless : SdlBackend(); }

}  // namespace w32

void win32_testing::UseHeadless() {
  w32::headlessAsked = true;
  if (w32::chosen == 0 || w32::AllWindows().empty()) w32::chosen = 1;
}

bool win32_testing::IsHeadless() { return w32::BackendIsHeadless(); }

void win32_testing::SetHeadlessScale(int scale) {
  w32::headlessScale = std::clamp(scale, 1, 4);
}
