// Solid boxes written straight into RGB24 and ARGB32 image surfaces: a paint
// starts with a fill of the whole picture, and a plain row fill is the
// cheapest way to write it.
//
// Implements: FillRect's box, clipped to the surface and to a clip rectangle.
// Limits: image surfaces of those two formats only; anything else returns
// false and is drawn by cairo.
#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "platform/linux/gdi32/gdi_internal.h"

namespace w32::gdi {

bool RasterBox(cairo_surface_t* s, RECT clip, RECT r, COLORREF color) {
  if (!WritablePixels(s)) return false;
  const RECT box = Intersect(Intersect(r, clip), SurfaceBounds(s));
  if (Empty(box)) return true;
  const PixelRows pixels = OpenPixels(s);
  // wchar_t is 32 bits here, and glibc's wmemset is the fastest 32-bit fill at hand.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  const wchar_t ink = wchar_t(PixelOf(color));
  for (LONG y = box.top; y < box.bottom; ++y) {
    wchar_t* row = reinterpret_cast<wchar_t*>(pixels.Row(y));
    std::wmemset(row + box.left, ink, size_t(box.right - box.left));
  }
  cairo_surface_mark_dirty_rectangle(s, box.left, box.top, box.right - box.left,
                                     box.bottom - box.top);
  return true;
}

}  // namespace w32::gdi
