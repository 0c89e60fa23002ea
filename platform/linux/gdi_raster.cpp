// Lines and solid boxes drawn straight into RGB24 image surfaces: cairo's
// stroker costs several microseconds for each short line of a clock face.
//
// Implements: lines with butt ends (1 pixel) or round ends (wider), solid
// boxes. Coverage is the distance of the pixel centre from the line's edge,
// ramped over one pixel, so slanted lines are antialiased and lines along
// pixel centres stay crisp.
// Limits: only RGB24 image surfaces with no clip or transform (what the
// layer's DCs have outside text drawing); anything else returns false and is
// drawn by cairo.
#include <algorithm>
#include <cmath>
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

uint32_t Mix(uint32_t under, uint32_t over, int a) {
  if (a >= 255) return over;
  const uint32_t rb = ((over & 0xFF00FF) * a + (under & 0xFF00FF) * (255 - a) + 0x800080) >> 8;
  const uint32_t g = ((over & 0x00FF00) * a + (under & 0x00FF00) * (255 - a) + 0x008000) >> 8;
  return (rb & 0xFF00FF) | (g & 0x00FF00);
}

int Alpha(double coverage) {
  if (coverage <= 0) return 0;
  if (coverage >= 1) return 255;
  return int(coverage * 255 + 0.5);
}

void Blend(uint32_t& pixel, uint32_t color, double coverage) {
  int a = Alpha(coverage);
  if (a) pixel = Mix(pixel, color, a);
}

}  // namespace

// A line from a to b (path coordinates) of the pen's width: butt ends for one
// pixel, round ends wider.
bool RasterLine(Dc& dc, double ax, double ay, double bx, double by, int width, COLORREF color,
                bool roundEnds) {
  Pixels p;
  if (!Open(dc.target, &p)) return false;
  const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
  if (length == 0 && !roundEnds) return true;
  const double ux = length ? dx / length : 1, uy = length ? dy / length : 0;
  const double half = width / 2.0, reach = half + 1;
  const uint32_t ink = Native(color);
  if (!roundEnds && (dx == 0 || dy == 0) && ax == std::floor(ax) && bx == std::floor(bx) &&
      ay - 0.5 == std::floor(ay) && by - 0.5 == std::floor(by) && dy == 0) {
    // A horizontal pixel row.
    int y = int(ay), x0 = int(std::min(ax, bx)), x1 = int(std::max(ax, bx));
    return RasterBox(dc, {x0, y, x1, y + 1}, color);
  }
  if (!roundEnds && dx == 0 && ay == std::floor(ay) && by == std::floor(by) &&
      ax - 0.5 == std::floor(ax)) {
    // A vertical pixel column.
    int x = int(ax), y0 = int(std::min(ay, by)), y1 = int(std::max(ay, by));
    return RasterBox(dc, {x, y0, x + 1, y1}, color);
  }
  const int left = std::max(0, int(std::floor(std::min(ax, bx) - reach)));
  const int right = std::min(p.width, int(std::ceil(std::max(ax, bx) + reach)));
  const int top = std::max(0, int(std::floor(std::min(ay, by) - reach)));
  const int bottom = std::min(p.height, int(std::ceil(std::max(ay, by) + reach)));
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = p.Row(y);
    const double py = y + 0.5 - ay;
    int from = left, to = right;
    if (std::fabs(uy) > 0.05) {
      // Pixel centres farther than the reach from the line's axis get nothing.
      double c = ax + py * ux / uy, spread = reach / std::fabs(uy);
      from = std::max(left, int(std::floor(c - spread - 0.5)));
      to = std::min(right, int(std::ceil(c + spread + 0.5)));
    }
    for (int x = from; x < to; ++x) {
      const double px = x + 0.5 - ax;
      const double along = px * ux + py * uy, across = std::fabs(px * uy - py * ux);
      double coverage;
      if (roundEnds) {
        double t = std::clamp(along, 0.0, length);
        double ex = px - t * ux, ey = py - t * uy;
        double distance = std::sqrt(ex * ex + ey * ey);
        coverage = half + 0.5 - distance;
      } else {
        coverage = std::min({half + 0.5 - across, along + 0.5, length - along + 0.5, 1.0});
      }
      Blend(row[x], ink, coverage);
    }
  }
  Close(dc.target, left, top, right, bottom);
  return true;
}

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
