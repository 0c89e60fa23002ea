// GDI drawing on cairo with Windows' pixel rules.
//
// Implements: FillRect, RoundRect, Ellipse, MoveToEx, LineTo and BitBlt
// (SRCCOPY). Rectangles exclude their right and bottom edges; figures fill
// with the selected brush and outline with the selected pen inside
// (left, top, right - 1, bottom - 1); one-pixel outlines sit on pixel centres
// so straight edges are crisp; wider pens have round caps and joins; a
// one-pixel LineTo leaves its end point, a wider one ends in a round cap
// centred on it, as GDI's geometric pens do; empty or inverted rectangles
// draw nothing; curves and slanted lines are antialiased. On 32-bit image
// surfaces fills, figures with 1-pixel or no pens, and straight 1-pixel lines
// write pixels directly (gdi_figure.cpp); everything else goes through cairo.
// Limits: figures and lines with a coordinate beyond +-4194304 are not drawn
// (FALSE); BitBlt knows only SRCCOPY; no clipping regions, no mapping modes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/linux/gdi_internal.h"

namespace w32::gdi {

cairo_t* DcCairo(Dc& dc) {
  if (dc.cr && cairo_status(dc.cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(dc.cr);
    dc.cr = nullptr;
  }
  if (!dc.cr) dc.cr = cairo_create(dc.target);
  cairo_new_path(dc.cr);
  return dc.cr;
}

namespace {

constexpr int kCoordinateLimit = 1 << 22;

// The surface's size; not image surfaces report no bounds of their own.
void SurfaceSize(cairo_surface_t* s, int* width, int* height) {
  bool image = cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE;
  *width = image ? cairo_image_surface_get_width(s) : kCoordinateLimit;
  *height = image ? cairo_image_surface_get_height(s) : kCoordinateLimit;
}

bool InRange(std::initializer_list<int> values) {
  return std::all_of(values.begin(), values.end(),
                     [](int v) { return v >= -kCoordinateLimit && v <= kCoordinateLimit; });
}

win32_testing::DrawOp ShapeOp(win32_testing::DrawKind kind, HDC handle, const Dc& dc, RECT r,
                              bool withPen) {
  win32_testing::DrawOp op;
  op.kind = kind;
  op.rect = r;
  op.dc = handle;
  op.filled = !DcBrush(dc).null;
  op.fill = DcBrush(dc).color;
  if (withPen) {
    op.outlined = !DcPen(dc).null;
    op.pen = DcPen(dc).color;
    op.penWidth = DcPen(dc).width;
  }
  return op;
}

void AddCorner(cairo_t* cr, double cx, double cy, double rx, double ry, double from) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
  cairo_restore(cr);
}

// A rectangle whose corners are quarter ellipses of radii rx, ry (0: square).
void AddRoundRect(cairo_t* cr, double x0, double y0, double x1, double y1, double rx, double ry) {
  rx = std::min(rx, (x1 - x0) / 2);
  ry = std::min(ry, (y1 - y0) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    return;
  }
  cairo_new_sub_path(cr);
  AddCorner(cr, x1 - rx, y0 + ry, rx, ry, -M_PI / 2);
  AddCorner(cr, x1 - rx, y1 - ry, rx, ry, 0);
  AddCorner(cr, x0 + rx, y1 - ry, rx, ry, M_PI / 2);
  AddCorner(cr, x0 + rx, y0 + ry, rx, ry, M_PI);
  cairo_close_path(cr);
}

// Writes whole pixels of an image surface directly; false for other surfaces.
bool FillPixels(cairo_surface_t* s, RECT r, COLORREF color) {
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, cairo_image_surface_get_width(s)),
       std::min(r.bottom, cairo_image_surface_get_height(s))};
  if (r.right <= r.left || r.bottom <= r.top) return true;
  cairo_surface_flush(s);
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));   // glibc's fastest 32-bit fill
  wchar_t pixel = wchar_t(0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) |
                          GetBValue(color));
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (LONG y = r.top; y < r.bottom; ++y) {
    wchar_t* row = reinterpret_cast<wchar_t*>(data + size_t(y) * stride);
    std::wmemset(row + r.left, pixel, size_t(r.right - r.left));
  }
  cairo_surface_mark_dirty_rectangle(s, r.left, r.top, r.right - r.left, r.bottom - r.top);
  return true;
}

void FillBox(cairo_t* cr, RECT r, COLORREF color) {
  if (FillPixels(cairo_get_target(cr), r, color)) return;
  SetSourceColor(cr, color);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

// Fills and outlines a rounded rectangle (an ellipse when the corners are the
// whole box). Without a pen the fill covers the box; with one the path runs
// through the centres of the outermost pixels, so a 1-pixel pen lands exactly
// on them.
void DrawFigure(Dc& dc, RECT r, int cornerWidth, int cornerHeight) {
  if (RasterFigure(dc, r, cornerWidth, cornerHeight)) return;
  const Pen& pen = DcPen(dc);
  const Brush& brush = DcBrush(dc);
  cairo_t* cr = DcCairo(dc);
  if (!pen.null && (r.right - r.left < 2 || r.bottom - r.top < 2)) {
    FillBox(cr, r, pen.color);   // too thin to have an inside
    return;
  }
  double inset = pen.null ? 0 : 0.5;
  AddRoundRect(cr, r.left + inset, r.top + inset, r.right - inset, r.bottom - inset,
               cornerWidth / 2.0, cornerHeight / 2.0);
  if (!brush.null) {
    SetSourceColor(cr, brush.color);
    cairo_fill_preserve(cr);
  }
  if (!pen.null) {
    SetSourceColor(cr, pen.color);
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_join(cr, pen.width > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

BOOL Figure(HDC handle, win32_testing::DrawKind kind, RECT r, int cornerWidth,
            int cornerHeight) {
  Dc* dc = LookupDc(handle);
  if (!dc) return FALSE;
  if (DrawLogOn()) {
    win32_testing::DrawOp op = ShapeOp(kind, handle, *dc, r, true);
    if (kind == win32_testing::DrawKind::RoundRect) {
      op.cornerWidth = cornerWidth;
      op.cornerHeight = cornerHeight;
    }
    LogOp(op);
  }
  if (!InRange({r.left, r.top, r.right, r.bottom})) return FALSE;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  DrawFigure(*dc, r, std::max(cornerWidth, 0), std::max(cornerHeight, 0));
  return TRUE;
}

// A 1-pixel line along a row or column is a box of whole pixels: the first
// point's included, the last's not.
RECT StraightRun(POINT from, POINT to) {
  if (from.y == to.y) {
    return from.x <= to.x ? RECT{from.x, from.y, to.x, from.y + 1}
                          : RECT{to.x + 1, from.y, from.x + 1, from.y + 1};
  }
  return from.y <= to.y ? RECT{from.x, from.y, from.x + 1, to.y}
                        : RECT{from.x, to.y + 1, from.x + 1, from.y + 1};
}

void StrokeLine(Dc& dc, POINT from, POINT to) {
  const Pen& pen = DcPen(dc);
  cairo_t* cr = DcCairo(dc);
  if (pen.width == 1 && (from.x == to.x || from.y == to.y)) {
    RECT run = StraightRun(from, to);
    if (run.right > run.left && run.bottom > run.top) FillBox(cr, run, pen.color);
    return;
  }
  SetSourceColor(cr, pen.color);
  cairo_set_line_width(cr, pen.width);
  if (pen.width == 1) {
    // Pull both ends back half a pixel along the line: the first pixel is
    // covered, the last is not.
    double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    if (length == 0) return;
    double ux = 0.5 * dx / length, uy = 0.5 * dy / length;
    if (RasterLine(dc, from.x + 0.5 - ux, from.y + 0.5 - uy, to.x + 0.5 - ux, to.y + 0.5 - uy, 1,
                   false, pen.color)) {
      return;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, from.x + 0.5 - ux, from.y + 0.5 - uy);
    cairo_line_to(cr, to.x + 0.5 - ux, to.y + 0.5 - uy);
  } else {
    double centre = pen.width % 2 ? 0.5 : 0;
    if (RasterLine(dc, from.x + centre, from.y + centre, to.x + centre, to.y + centre, pen.width,
                   true, pen.color)) {
      return;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, from.x + centre, from.y + centre);
    cairo_line_to(cr, to.x + centre, to.y + centre);
  }
  cairo_stroke(cr);
}

// ---- BitBlt ---------------------------------------------------------------------------
struct Span {
  int64_t dx, dy, sx, sy, width, height;
};

// Trims a copy to the parts that lie inside both surfaces.
bool ClipSpan(Span& s, int destWidth, int destHeight, int srcWidth, int srcHeight) {
  int64_t shiftX = std::max({int64_t{0}, -s.dx, -s.sx});
  int64_t shiftY = std::max({int64_t{0}, -s.dy, -s.sy});
  s.dx += shiftX, s.sx += shiftX, s.width -= shiftX;
  s.dy += shiftY, s.sy += shiftY, s.height -= shiftY;
  s.width = std::min({s.width, destWidth - s.dx, srcWidth - s.sx});
  s.height = std::min({s.height, destHeight - s.dy, srcHeight - s.sy});
  return s.width > 0 && s.height > 0;
}

bool SameImageFormat(cairo_surface_t* a, cairo_surface_t* b) {
  return cairo_surface_get_type(a) == CAIRO_SURFACE_TYPE_IMAGE &&
         cairo_surface_get_type(b) == CAIRO_SURFACE_TYPE_IMAGE &&
         cairo_image_surface_get_format(a) == cairo_image_surface_get_format(b) &&
         (cairo_image_surface_get_format(a) == CAIRO_FORMAT_RGB24 ||
          cairo_image_surface_get_format(a) == CAIRO_FORMAT_ARGB32);
}

void CopyRows(cairo_surface_t* dest, cairo_surface_t* src, const Span& s) {
  cairo_surface_flush(src);
  cairo_surface_flush(dest);
  const int bpp = 4;
  unsigned char* d = cairo_image_surface_get_data(dest);
  unsigned char* from = cairo_image_surface_get_data(src);
  int ds = cairo_image_surface_get_stride(dest), ss = cairo_image_surface_get_stride(src);
  bool upward = dest == src && s.dy > s.sy;   // overlapping copy downwards: go from the bottom
  for (int64_t i = 0; i < s.height; ++i) {
    int64_t row = upward ? s.height - 1 - i : i;
    std::memmove(d + (s.dy + row) * ds + s.dx * bpp, from + (s.sy + row) * ss + s.sx * bpp,
                 s.width * bpp);
  }
  cairo_surface_mark_dirty_rectangle(dest, s.dx, s.dy, s.width, s.height);
}

void PaintRows(Dc& dest, cairo_surface_t* src, const Span& s) {
  cairo_t* cr = DcCairo(dest);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src, s.dx - s.sx, s.dy - s.sy);
  cairo_rectangle(cr, s.dx, s.dy, s.width, s.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace
}  // namespace w32::gdi

using namespace w32::gdi;

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Dc* d = LookupDc(dc);
  Object* b = Lookup(brush, Kind::Brush);
  if (!d || !b || !rect) return 0;
  RECT r = *rect;
  if (DrawLogOn()) {
    win32_testing::DrawOp op = ShapeOp(win32_testing::DrawKind::Fill, dc, *d, r, false);
    op.filled = !b->brush.null;
    op.fill = b->brush.color;
    LogOp(op);
  }
  if (r.right <= r.left || r.bottom <= r.top || b->brush.null) return 1;
  int width = 0, height = 0;
  SurfaceSize(d->target, &width, &height);
  r = {std::max(r.left, -1), std::max(r.top, -1), std::min(r.right, width + 1),
       std::min(r.bottom, height + 1)};
  if (r.right > r.left && r.bottom > r.top) FillBox(DcCairo(*d), r, b->brush.color);
  return 1;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  return Figure(dc, win32_testing::DrawKind::RoundRect, {left, top, right, bottom}, width,
                height);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  // Corners as large as the box make the rounded rectangle an ellipse.
  int64_t w = int64_t{right} - left, h = int64_t{bottom} - top;
  return Figure(dc, win32_testing::DrawKind::Ellipse, {left, top, right, bottom},
                int(std::clamp<int64_t>(w, 0, INT32_MAX)), int(std::clamp<int64_t>(h, 0, INT32_MAX)));
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  Dc* d = LookupDc(dc);
  if (!d) return FALSE;
  if (previous) *previous = d->position;
  d->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  Dc* d = LookupDc(dc);
  if (!d) return FALSE;
  POINT from = std::exchange(d->position, POINT{x, y});
  const Pen& pen = DcPen(*d);
  if (DrawLogOn()) {
    win32_testing::DrawOp op;
    op.kind = win32_testing::DrawKind::Line;
    op.rect = {from.x, from.y, x, y};
    op.outlined = !pen.null;
    op.pen = pen.color;
    op.penWidth = pen.width;
    op.dc = dc;
    LogOp(op);
  }
  if (!InRange({from.x, from.y, x, y})) return FALSE;
  if (!pen.null) StrokeLine(*d, from, {x, y});
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            DWORD rop) {
  Dc* d = LookupDc(dest);
  Dc* s = LookupDc(source);
  if (!d || !s || rop != SRCCOPY) return FALSE;
  if (DrawLogOn()) {
    win32_testing::DrawOp op;
    op.kind = win32_testing::DrawKind::Blit;
    op.rect = {x, y, int(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
               int(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX))};
    op.dc = dest;
    LogOp(op);
  }
  Span span{x, y, sx, sy, width, height};
  int dw = 0, dh = 0, sw = 0, sh = 0;
  SurfaceSize(d->target, &dw, &dh);
  SurfaceSize(s->target, &sw, &sh);
  if (!ClipSpan(span, dw, dh, sw, sh)) return TRUE;
  if (SameImageFormat(d->target, s->target)) {
    CopyRows(d->target, s->target, span);
  } else {
    PaintRows(*d, s->target, span);
  }
  return TRUE;
}
