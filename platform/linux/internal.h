// What the parts of the Linux layer share with each other, and nothing the
// app may see.
//
// Implements: the seams between the window manager (user_*.cpp, backends),
// GDI (gdi_*.cpp) and the clock (clock.cpp).
// Limits: one thread.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/win32_api.h"

namespace w32 {

// ---- GDI, provided by gdi_*.cpp ------------------------------------------------
// What a window shows, as the recorded drawing that made it: the next paint
// replays only what differs from it. Owned by the window.
namespace gdi {
struct RetainedPicture;
}
using gdi::RetainedPicture;
std::shared_ptr<RetainedPicture> NewRetainedPicture();
// The picture is no longer what its recording says (a new surface, an
// expose): the next paint replays all of it.
void ForgetPicture(RetainedPicture* picture);
// The rectangles of the picture that paints changed since the last call,
// few and disjoint enough to present one by one; empty when nothing changed.
const std::vector<RECT>& Damage(const RetainedPicture* picture);
void ClearDamage(RetainedPicture* picture);
// A device context that draws straight onto a surface the caller owns (a
// window's picture, retained between paints when picture is given). At a
// scale above 1 (1 to 4, a fraction or not) the DC takes logical
// coordinates and draws scale device pixels to each (scale.h). Not counted
// among the live GDI objects.
HDC CreateSurfaceDc(cairo_surface_t* target, RetainedPicture* picture = nullptr, double scale = 1);
void DestroySurfaceDc(HDC dc);
// Starts loading the fonts on a thread of their own, so the first frame
// finds them ready; the first text drawn waits for it.
void StartTextWarmUp();
// Waits, at most a while, for a warm-up the process is ending before (a
// start that failed early); false when it is still running.
bool EndTextWarmUp();
// Reads the tz database and the zones the Windows mapping names on a thread
// of their own, so the zone list is quick to build; EndZoneWarmUp waits for
// it (it reads a few hundred small files) before the process ends.
void StartZoneWarmUp();
void EndZoneWarmUp();
// Destroys every GDI object and DC (for the seams' ResetLayer).
void ResetGdi();

// ---- Clock, provided by clock.cpp ------------------------------------------------
// Milliseconds since the epoch, real or fake.
int64_t NowUtcMs();

// ---- Zones and locale, provided by zones.cpp and locale.cpp -------------------------
void ResetZonesAndLocale();

// ---- Memory, provided by memory.cpp --------------------------------------------------
// Drops the pages only the start needed (clean pages of files, freed heap);
// what is still used comes back on its next touch. Once, when settled.
void ShedStartUpMemory();

// ---- Window manager, provided by user_*.cpp --------------------------------------------
void ResetUser();  // defined with the seams (testing/)

}  // namespace w32
