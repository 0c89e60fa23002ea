// Solid boxes written straight into RGB24 image surfaces: a paint starts
// with a fill of the whole picture, and a plain row fill is the cheapest way
// to write it.
//
// Implements: FillRect's box, clipped to the surface.
// Limits: only RGB24 image surfaces with no clip or transform (what the
// layer's DCs have outside text drawing); anything else returns false and is
// drawn by cairo.
#include <algorithm>
#include <cstdint>

#include "platform/linux/gdi_internal.h"

namespace w32::gdi {
namespace {

struct Pixels {
  uint32_t* data = nullptr;
  int stride = 0;   // in pixels
  int width = 0;
  int height = 0;
  uint32_t* Row(int y) const { return data + ptrdiff_t(y) * stride; }
};

bool Open(cairo_surface_t* s, Pixels* p) {
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24 ||
      cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    return false;
  }
  SettleSurface(s);
  MarkAllChanged(s);
  cairo_surface_flush(s);
  p->data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  p->stride = cairo_image_surface_get_stride(s) / 4;
  p->width = cairo_image_surface_get_width(s);
  p->height = cairo_image_surface_get_height(s);
  return p->data != nullptr;
}

void Close(cairo_surface_t* s, int x0, int y0, int x1, int y1) {
  if (x1 > x0 && y1 > y0) cairo_surface_mark_dirty_rectangle(s, x0, y0, x1 - x0, y1 - y0);
}

uint32_t Native(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace

bool RasterBox(Dc& dc, RECT r, COLORREF color) {
  Pixels p;
  if (!Open(dc.target, &p)) return false;
  const int left = std::max<int>(0, r.left), right = std::min<int>(p.width, r.right);
  const int top = std::max<int>(0, r.top), bottom = std::min<int>(p.height, r.bottom);
  const uint32_t ink = Native(color);
  for (int y = top; y < bottom && right > left; ++y) std::fill(p.Row(y) + left, p.Row(y) + right, ink);
  Close(dc.target, left, top, right, bottom);
  return true;
}

}  // namespace w32::gdi
