// What the parts of the Linux layer share with each other, and nothing the
// app may see.
//
// Implements: the seams between the window manager (user_*.cpp, backends),
// GDI (gdi_*.cpp) and the clock (clock.cpp).
// Limits: one thread.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "win32_api.h"

namespace w32 {

// ---- GDI, provided by gdi_*.cpp ------------------------------------------------
// A device context that draws straight onto a surface the caller owns (a
// window's frame). Not counted among the live GDI objects.
HDC CreateSurfaceDc(cairo_surface_t* target);
void DestroySurfaceDc(HDC dc);
// Destroys every GDI object and DC (for win32_testing::ResetLayer).
void ResetGdi();
// The rows of a window's picture that one paint changed, so that the present
// sends only those. A backend attaches one to the surface it paints on; block
// copies onto it record the rows that differ, other drawing marks it all.
struct PresentBand {
  int top = 0;      // first changed row
  int bottom = 0;   // one past the last; equal to top when nothing changed
};
void AttachPresentBand(cairo_surface_t* target);
// The band attached to target, or null.
PresentBand* PresentBandOf(cairo_surface_t* target);

// ---- Clock, provided by clock.cpp ------------------------------------------------
// Milliseconds since the epoch, real or fake.
int64_t NowUtcMs();
// Resets the fake clock to the real one (for win32_testing::ResetLayer).
void ResetClock();

// ---- Zones and locale, provided by zones.cpp and locale.cpp -------------------------
void ResetZonesAndLocale();

// ---- Window manager, provided by user_*.cpp --------------------------------------------
void ResetUser();

}  // namespace w32
