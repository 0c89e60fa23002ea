// A direct rasteriser for the figures and lines a paint draws most, on RGB24
// image surfaces: cairo's general path filler costs several microseconds per
// short line and far more per disc than the pixels themselves.
//
// Implements: rounded rectangles and ellipses (fill, then an outline centred
// on the path), lines with butt ends (1 pixel) or round ends (wider), solid
// boxes. Coverage is the signed distance of the pixel centre from the edge,
// ramped over one pixel, so straight edges on pixel centres stay crisp and
// curves and slanted lines are antialiased; deep interiors are plain fills.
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

// ---- Rounded rectangles ----------------------------------------------------------------
struct RoundBox {
  double x0, y0, x1, y1;   // the path
  double rx, ry;           // corner radii, 0 for square corners

  // Signed distance of (px, py) from the outline, positive inside.
  double Inside(double px, double py) const {
    double qx = std::clamp(px, x0 + rx, x1 - rx), qy = std::clamp(py, y0 + ry, y1 - ry);
    double dx = px - qx, dy = py - qy;
    if (rx == 0 || dx == 0 || dy == 0) return std::min({px - x0, x1 - px, py - y0, y1 - py});
    if (rx == ry) return rx - std::sqrt(dx * dx + dy * dy);
    double ex = dx / rx, ey = dy / ry;
    double k = std::sqrt(ex * ex + ey * ey);
    double gx = ex / rx, gy = ey / ry;
    return (1 - k) * k / std::sqrt(gx * gx + gy * gy);
  }

  // The pixel-centre span of row centre py lying deeper than m inside (m < 0:
  // not farther than -m outside), as [*from, *to].
  void Span(double py, double m, double* from, double* to) const {
    *from = *to = 0;
    double X0 = x0 + m, X1 = x1 - m, Y0 = y0 + m, Y1 = y1 - m;
    if (py < Y0 || py > Y1 || X1 <= X0) return;
    *from = X0;
    *to = X1;
    if (rx == 0) return;
    double RX = std::max(rx - m, 0.0), RY = std::max(ry - m, 0.0);
    double dy = py < Y0 + RY ? Y0 + RY - py : py > Y1 - RY ? py - (Y1 - RY) : 0;
    if (RY <= 0 || dy <= 0) return;
    double half = RX * std::sqrt(std::max(0.0, 1 - (dy / RY) * (dy / RY)));
    *from = X0 + RX - half;
    *to = X1 - RX + half;
  }
};

}  // namespace

bool RasterFigure(Dc& dc, RECT r, int cornerWidth, int cornerHeight) {
  Pixels p;
  if (!Open(dc.target, &p)) return false;
  const Pen& pen = DcPen(dc);
  const Brush& brush = DcBrush(dc);
  const double inset = pen.null ? 0 : 0.5;
  RoundBox box{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset,
               cornerWidth / 2.0, cornerHeight / 2.0};
  box.rx = std::min(box.rx, (box.x1 - box.x0) / 2);
  box.ry = std::min(box.ry, (box.y1 - box.y0) / 2);
  if (box.rx <= 0 || box.ry <= 0) box.rx = box.ry = 0;
  // The distance is exact for circles; far from one, test every pixel.
  const bool regular = box.rx == 0 || (box.rx <= 2 * box.ry && box.ry <= 2 * box.rx);
  const double half = pen.null ? 0 : pen.width / 2.0;
  const uint32_t fill = Native(brush.color), ink = Native(pen.color);
  const int left = std::max(0, int(std::floor(box.x0 - half - 1)));
  const int right = std::min(p.width, int(std::ceil(box.x1 + half + 1)));
  const int top = std::max(0, int(std::floor(box.y0 - half - 1)));
  const int bottom = std::min(p.height, int(std::ceil(box.y1 + half + 1)));
  const bool filled = !brush.null, outlined = !pen.null;
  auto shade = [&](uint32_t& pixel, double d) {
    if (filled) Blend(pixel, fill, d + 0.5);
    if (outlined) Blend(pixel, ink, half + 0.5 - std::fabs(d));
  };
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = p.Row(y);
    const double py = y + 0.5;
    double outFrom = left, outTo = right, inFrom = 0, inTo = 0;
    if (regular) box.Span(py, -(half + 1), &outFrom, &outTo);
    if (regular && filled) box.Span(py, half + 1.5, &inFrom, &inTo);
    const int from = std::max(left, int(std::floor(outFrom - 0.5)));
    const int to = std::min(right, int(std::ceil(outTo + 0.5)));
    const int solidFrom = std::max(from, int(std::ceil(inFrom - 0.5)));
    const int solidTo = std::min(to, int(std::floor(inTo - 0.5)) + 1);
    // Along a straight top or bottom edge the distance is the same for
    // every pixel: blend those with one coverage.
    const double edge = std::min(py - box.y0, box.y1 - py);
    const int flatFrom = int(std::ceil(std::max(box.x0 + box.rx, box.x0 + std::fabs(edge) + 2)));
    const int flatTo = int(std::floor(std::min(box.x1 - box.rx, box.x1 - std::fabs(edge) - 2)));
    const int fillAlpha = filled ? Alpha(edge + 0.5) : 0;
    const int inkAlpha = outlined ? Alpha(half + 0.5 - std::fabs(edge)) : 0;
    auto run = [&](int a, int b) {
      const int m0 = std::max(a, flatFrom), m1 = std::min(b, flatTo);
      if (m1 <= m0) {
        for (int x = a; x < b; ++x) shade(row[x], box.Inside(x + 0.5, py));
        return;
      }
      for (int x = a; x < m0; ++x) shade(row[x], box.Inside(x + 0.5, py));
      for (int x = m0; x < m1; ++x) {
        if (fillAlpha) row[x] = Mix(row[x], fill, fillAlpha);
        if (inkAlpha) row[x] = Mix(row[x], ink, inkAlpha);
      }
      for (int x = m1; x < b; ++x) shade(row[x], box.Inside(x + 0.5, py));
    };
    if (solidTo <= solidFrom) {
      run(from, to);
      continue;
    }
    run(from, solidFrom);
    std::fill(row + solidFrom, row + solidTo, fill);
    run(solidTo, to);
  }
  Close(dc.target, left, top, right, bottom);
  return true;
}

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
