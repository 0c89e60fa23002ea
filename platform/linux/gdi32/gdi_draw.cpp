// GDI drawing with Windows' pixel rules.
//
// Implements: FillRect, RoundRect, Ellipse, MoveToEx, LineTo and BitBlt
// (SRCCOPY). Each drawing call becomes an entry (gdi_record.cpp) that is
// recorded on a memory bitmap or drawn at once on pixels, by DrawEntry.
// Rectangles exclude their right and bottom edges; figures fill with the
// selected brush and outline with the selected pen inside
// (left, top, right - 1, bottom - 1); one-pixel outlines sit on pixel centres
// so straight edges are crisp; wider pens have round caps and joins; a
// one-pixel LineTo leaves its end point, a wider one ends in a round cap
// centred on it, as GDI's geometric pens do; empty or inverted rectangles
// draw nothing; curves and slanted lines are antialiased. Fills write the
// pixels of 32-bit image surfaces directly (gdi_raster.cpp), figures and
// lines of any size too (gdi_figure.cpp); a fill on any other surface goes
// through cairo.
// Limits: figures and lines with a coordinate beyond +-4194304 are not drawn
// (FALSE); BitBlt knows only SRCCOPY; no clipping regions, no mapping modes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/internal.h"
#include "platform/linux/scale.h"

namespace w32::gdi {

bool WritablePixels(cairo_surface_t* s) {
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    return false;
  }
  const cairo_format_t format = cairo_image_surface_get_format(s);
  return format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32;
}

cairo_t* ClippedCairo(cairo_surface_t* s, RECT clip) {
  cairo_t* cr = cairo_create(s);
  cairo_rectangle(cr, clip.left, clip.top, double(clip.right) - clip.left,
                  double(clip.bottom) - clip.top);
  cairo_clip(cr);
  return cr;
}

namespace {

constexpr int kCoordinateLimit = 1 << 22;

bool InRange(std::initializer_list<int> values) {
  return std::all_of(values.begin(), values.end(),
                     [](int v) { return v >= -kCoordinateLimit && v <= kCoordinateLimit; });
}

RECT Inflate(RECT r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

void FillBox(cairo_surface_t* s, RECT clip, RECT r, COLORREF color) {
  if (RasterBox(s, clip, r, color)) return;
  cairo_t* cr = ClippedCairo(s, clip);
  SetSourceColor(cr, color);
  cairo_rectangle(cr, r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
  cairo_fill(cr);
  cairo_destroy(cr);
}

bool Straight(POINT from, POINT to) { return from.x == to.x || from.y == to.y; }

// A 1-pixel line along a row or column is a run of whole pixels; any other
// goes to the rasteriser (gdi_figure.cpp).
void DrawLine(cairo_surface_t* s, RECT clip, const Entry& e) {
  const DeviceLine l = LineAt(e);
  if (!l.straight) {
    RasterLine(s, clip, e);
  } else if (!Empty(l.run)) {
    FillBox(s, clip, l.run, l.color);
  }
}

// Every pixel a line may touch: its run, or its ends' box widened by the pen
// and a pixel of antialiasing.
RECT LineBox(POINT from, POINT to, int width) {
  if (width == 1 && Straight(from, to)) return StraightRun(from, to);
  RECT ends{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
            std::max(from.y, to.y)};
  return Inflate(ends, width / 2 + 2);
}

BOOL Figure(HDC handle, DrawCall::What what, RECT r, int cornerWidth, int cornerHeight) {
  Dc* dc = LookupDc(handle);
  if (!dc) return FALSE;
  if (CallsReported()) {
    DrawCall call{what, handle, r};
    if (what == DrawCall::What::RoundRect) {
      call.cornerWidth = cornerWidth;
      call.cornerHeight = cornerHeight;
    }
    ReportCall(call);
  }
  if (!InRange({r.left, r.top, r.right, r.bottom})) return FALSE;
  const Pen& pen = DcPen(*dc);
  const Brush& brush = DcBrush(*dc);
  if (Empty(r) || (pen.null && brush.null)) return TRUE;
  Entry e;
  e.op = Op::Figure;
  e.rect = r;
  // Corners larger than the box draw as corners the size of the box, and then
  // stay within what a scale can multiply.
  e.cornerWidth = std::clamp(cornerWidth, 0, int(r.right - r.left));
  e.cornerHeight = std::clamp(cornerHeight, 0, int(r.bottom - r.top));
  e.filled = !brush.null;
  e.brushColor = e.filled ? brush.color : 0;
  e.outlined = !pen.null;
  e.penWidth = e.outlined ? pen.width : 0;
  e.penColor = e.outlined ? pen.color : 0;
  // A wide pen's stroke is centred on the path half a pixel inside the box.
  e.box = e.penWidth > 1 ? Inflate(r, e.penWidth / 2 + 1) : r;
  Submit(*dc, std::move(e));
  return TRUE;
}

// ---- BitBlt ---------------------------------------------------------------------------
struct Span {
  int64_t dx, dy, sx, sy, width, height;
};

// Trims a copy to the parts that lie inside both surfaces.
bool ClipSpan(Span& span, RECT dest, RECT src) {
  int64_t shiftX = std::max({int64_t{0}, -span.dx, -span.sx});
  int64_t shiftY = std::max({int64_t{0}, -span.dy, -span.sy});
  span.dx += shiftX, span.sx += shiftX, span.width -= shiftX;
  span.dy += shiftY, span.sy += shiftY, span.height -= shiftY;
  span.width = std::min({span.width, dest.right - span.dx, src.right - span.sx});
  span.height = std::min({span.height, dest.bottom - span.dy, src.bottom - span.sy});
  return span.width > 0 && span.height > 0;
}

bool SameImageFormat(cairo_surface_t* a, cairo_surface_t* b) {
  return WritablePixels(a) && WritablePixels(b) &&
         cairo_image_surface_get_format(a) == cairo_image_surface_get_format(b);
}

void CopyRows(cairo_surface_t* dest, cairo_surface_t* src, const Span& span) {
  const PixelRows from = OpenPixels(src);
  const PixelRows to = OpenPixels(dest);
  bool upward = dest == src && span.dy > span.sy;  // overlapping copy downwards: go from the bottom
  for (int64_t i = 0; i < span.height; ++i) {
    int64_t row = upward ? span.height - 1 - i : i;
    std::memmove(to.Row(span.dy + row) + span.dx, from.Row(span.sy + row) + span.sx,
                 size_t(span.width) * sizeof(uint32_t));
  }
  cairo_surface_mark_dirty_rectangle(dest, span.dx, span.dy, span.width, span.height);
}

// Where each device pixel of a logical span at scale to reads from, at scale
// from: the same place within the logical pixel it shows, as far as the
// source's pixel has room.
std::vector<int64_t> SourceOf(int64_t at, int64_t length, int64_t shift, double to, double from,
                              int64_t limit) {
  std::vector<int64_t> source;
  for (int64_t d = DeviceEdge(at, to); d < DeviceEdge(at + length, to); ++d) {
    const int64_t x = LogicalAt(d, to), first = DeviceEdge(x + shift, from);
    const int64_t inside =
        std::min(d - DeviceEdge(x, to), DeviceEdge(x + shift + 1, from) - first - 1);
    source.push_back(std::clamp<int64_t>(first + inside, 0, limit - 1));
  }
  return source;
}

// A copy between pictures of which one is at a fractional scale, pixel by
// pixel; false when either is not an image of ours or they overlap.
bool CopyFractional(cairo_surface_t* dest, double destScale, cairo_surface_t* src, double srcScale,
                    const Span& span) {
  if (dest == src || !SameImageFormat(dest, src)) return false;
  const RECT bounds = SurfaceBounds(dest);
  const std::vector<int64_t> columns = SourceOf(span.dx, span.width, span.sx - span.dx, destScale,
                                                srcScale, SurfaceBounds(src).right);
  const std::vector<int64_t> rows = SourceOf(span.dy, span.height, span.sy - span.dy, destScale,
                                             srcScale, SurfaceBounds(src).bottom);
  const int64_t left = DeviceEdge(span.dx, destScale), top = DeviceEdge(span.dy, destScale);
  const PixelRows from = OpenPixels(src), to = OpenPixels(dest);
  const int64_t x0 = std::max<int64_t>(left, 0),
                x1 = std::min<int64_t>(left + columns.size(), bounds.right);
  const int64_t y0 = std::max<int64_t>(top, 0),
                y1 = std::min<int64_t>(top + rows.size(), bounds.bottom);
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t* in = from.Row(rows[size_t(y - top)]);
    uint32_t* out = to.Row(y);
    for (int64_t x = x0; x < x1; ++x) out[x] = in[columns[size_t(x - left)]];
  }
  if (x0 < x1 && y0 < y1) {
    cairo_surface_mark_dirty_rectangle(dest, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
  }
  return true;
}

// A copy between pictures of different whole scales: each logical pixel of
// the source becomes destScale device pixels square.
void PaintScaled(cairo_surface_t* dest, double destScale, cairo_surface_t* src, double srcScale,
                 const Span& span) {
  const bool whole = destScale == std::floor(destScale) && srcScale == std::floor(srcScale);
  if (!whole && CopyFractional(dest, destScale, src, srcScale, span)) return;
  cairo_t* cr = cairo_create(dest);
  cairo_scale(cr, destScale, destScale);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(src);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, srcScale, srcScale);
  cairo_matrix_translate(&m, double(span.sx - span.dx), double(span.sy - span.dy));
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, double(span.dx), double(span.dy), double(span.width), double(span.height));
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
}

void PaintRows(cairo_surface_t* dest, cairo_surface_t* src, const Span& span) {
  cairo_t* cr = cairo_create(dest);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src, span.dx - span.sx, span.dy - span.sy);
  cairo_rectangle(cr, span.dx, span.dy, span.width, span.height);
  cairo_fill(cr);
  cairo_destroy(cr);
}

}  // namespace

void DrawEntry(cairo_surface_t* s, RECT clip, const Entry& e, const WCHAR* text) {
  switch (e.op) {
    case Op::Fill: FillBox(s, clip, DeviceRect(e.rect, e.scale), e.brushColor); return;
    case Op::Figure: RasterFigure(s, clip, e); return;
    case Op::Line: DrawLine(s, clip, e); return;
    case Op::Text:
      if (e.scale == 1) {
        DrawTextEntry(s, clip, e, text);
      } else {
        DrawTextEntry(s, clip, TextAt(e), text);
      }
      return;
  }
}

}  // namespace w32::gdi

using namespace w32::gdi;

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Dc* d = LookupDc(dc);
  Object* b = Lookup(brush, Kind::Brush);
  if (!d || !b || !rect) return 0;
  if (CallsReported()) {
    DrawCall call{DrawCall::What::Fill, dc, *rect};
    call.brush = brush;
    ReportCall(call);
  }
  if (b->brush.null) return 1;
  Entry e;
  e.op = Op::Fill;
  e.rect = e.box = Intersect(*rect, DcBounds(*d));
  e.filled = true;
  e.brushColor = b->brush.color;
  if (!Empty(e.rect)) Submit(*d, std::move(e));
  return 1;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  return Figure(dc, DrawCall::What::RoundRect, {left, top, right, bottom}, width, height);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  // Corners as large as the box make the rounded rectangle an ellipse.
  int64_t w = int64_t{right} - left, h = int64_t{bottom} - top;
  return Figure(dc, DrawCall::What::Ellipse, {left, top, right, bottom},
                int(std::clamp<int64_t>(w, 0, INT32_MAX)),
                int(std::clamp<int64_t>(h, 0, INT32_MAX)));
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
  if (CallsReported()) ReportCall({DrawCall::What::Line, dc, {from.x, from.y, x, y}});
  if (!InRange({from.x, from.y, x, y})) return FALSE;
  if (pen.null) return TRUE;
  Entry e;
  e.op = Op::Line;
  e.rect = {from.x, from.y, x, y};
  e.outlined = true;
  e.penWidth = pen.width;
  e.penColor = pen.color;
  e.box = LineBox(from, {x, y}, pen.width);
  Submit(*d, std::move(e));
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  Dc* destDc = LookupDc(dest);
  Dc* sourceDc = LookupDc(source);
  if (!destDc || !sourceDc || rop != SRCCOPY) return FALSE;
  if (CallsReported()) {
    ReportCall({DrawCall::What::Blit,
                dest,
                {x, y, int(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
                 int(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX))}});
  }
  Span span{x, y, sx, sy, width, height};
  if (!ClipSpan(span, DcBounds(*destDc), DcBounds(*sourceDc))) return TRUE;
  MaterializeDc(*destDc);  // drawn on other than by its recording from here on
  const RECT area{LONG(span.dx), LONG(span.dy), LONG(span.dx + span.width),
                  LONG(span.dy + span.height)};
  if (const Recording* r = DcRecording(*sourceDc);
      r && span.dx == span.sx && span.dy == span.sy && BlitRecording(*destDc, *r, area)) {
    return TRUE;
  }
  MaterializeDc(*sourceDc);
  if (!destDc->target || !sourceDc->target) return TRUE;
  if (destDc->scale != 1 || sourceDc->scale != 1) {
    PaintScaled(destDc->target, destDc->scale, sourceDc->target, sourceDc->scale, span);
  } else if (SameImageFormat(destDc->target, sourceDc->target)) {
    CopyRows(destDc->target, sourceDc->target, span);
  } else {
    PaintRows(destDc->target, sourceDc->target, span);
  }
  NoteDirectDrawing(*destDc, DeviceRect(area, destDc->scale));
  return TRUE;
}
