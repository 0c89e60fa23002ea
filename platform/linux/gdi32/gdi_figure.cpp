// The rasteriser of every figure and line, on image surfaces: several times
// faster than cairo's general path filler, and exact inside any clip.
//
// Implements: filled and outlined rounded rectangles and ellipses inside
// (left, top, right, bottom) with corner ellipses of the given width and
// height (the whole box for an ellipse); with a 1-pixel pen the outline is the
// band between that shape and the same shape one pixel inside it, so straight
// edges are whole pixels. Wider figure pens are the band between the path
// through the outermost pixels' centres grown and shrunk by half the pen.
// Lines of any width: a 1-pixel one with flat ends, pulled back half a pixel
// so its first pixel is covered and its last is not; a wider one with round
// ends on its points. Coverage is exact across each row and sampled on 8
// sub-rows (gdi_coverage.cpp). Entries are drawn in the device pixels of
// their scale, as gdi_scale.cpp places them: a figure's box may lie on
// fractions of a pixel there, and its plan is kept from the whole pixel at
// or before its corner.
// A figure or line near the picture is drawn from a kept plan of all its
// rows (gdi_figure_plans.cpp); one reaching far beyond it is worked out row by row inside the clip
// only, so its cost is that of its visible part. Both give each pixel the
// value its coverage gives it, wherever the clip's edges fall.
// On a surface that is not an image (never a window's picture) the same
// rasteriser draws onto an image of the part in question, and that is
// composited onto the surface.
// Limits: on a surface that is not an image, a figure or line whose part
// inside the clip exceeds 2^26 pixels is not drawn.
#include <cmath>
#include <cstdint>
#include <cwchar>

#include "platform/linux/gdi32/gdi_coverage.h"
#include "platform/linux/gdi32/gdi_figure_plans.h"
#include "platform/linux/gdi32/gdi_internal.h"

namespace w32::gdi {

uint32_t BlendWeights(uint32_t background, uint32_t pen, uint32_t fill, uint32_t wo, uint32_t wi) {
  const uint32_t wb = 256 - wo, wp = wo - wi, wf = wi;
  // Red and blue side by side, then green: each sum is at most 256 * 255, so
  // the lanes never carry into each other and no channel passes 255.
  const uint32_t rb = wb * (background & 0xFF00FF) + wp * (pen & 0xFF00FF) + wf * (fill & 0xFF00FF);
  const uint32_t g =
      wb * ((background >> 8) & 0xFF) + wp * ((pen >> 8) & 0xFF) + wf * ((fill >> 8) & 0xFF);
  return 0xFF000000u | (((rb + 0x800080) >> 8) & 0xFF00FF) | ((g + 0x80) & 0xFF00);
}

namespace {

// ---- Writing pixels ---------------------------------------------------------------------
struct Ink {
  bool filled;  // false: the inside keeps what was there
  uint32_t fill, pen;
};

void Fill(uint32_t* row, int from, int to, uint32_t pixel) {
  // wchar_t is 32 bits here, and glibc's wmemset is the fastest 32-bit fill at hand.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(row + from), wchar_t(pixel), size_t(to - from));
}

// Writes a piece that is not blended: all fill, all pen, or kept.
void FillPiece(uint32_t* row, int lo, int hi, PieceKind kind, const Ink& ink) {
  if (kind == PieceKind::Fill) Fill(row, lo, hi, ink.fill);
  if (kind == PieceKind::Pen) Fill(row, lo, hi, ink.pen);
}

uint32_t Blend(uint32_t under, const Ink& ink, uint32_t wo, uint32_t wi) {
  return BlendWeights(under, ink.pen, ink.filled ? ink.fill : under, wo, wi);
}

// What was written, within the rows [top, bottom).
struct Written {
  int left, right, top, bottom;
  void Add(int lo, int hi) { left = std::min(left, lo), right = std::max(right, hi); }
  void Mark(cairo_surface_t* s) const {
    if (left < right) cairo_surface_mark_dirty_rectangle(s, left, top, right - left, bottom - top);
  }
};

// ---- Outlines of entries, in device pixels ------------------------------------------------
struct PlacedFigure {
  FigureKey key;
  int originX, originY;
};

PlacedFigure FigureOf(const DeviceFigure& f) {
  const double ox = std::floor(f.left), oy = std::floor(f.top);
  return {{f.left - ox, f.top - oy, f.right - ox, f.bottom - oy, f.cornerWidth, f.cornerHeight,
           f.penWidth, f.unit, f.outlined, f.filled},
          int(ox),
          int(oy)};
}

// The figure's outline and inside, from its origin.
Outline FigureOutline(const FigureKey& k) {
  Outline o;
  o.outlined = k.outlined, o.filled = k.filled;
  const double x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
  o.outer = MakeRoundedBox(x0, y0, x1, y1, k.cornerWidth / 2.0, k.cornerHeight / 2.0);
  o.inner = o.outer;
  // A 1-pixel pen is unit device pixels wide and the outermost pixels'
  // centres are half a unit in.
  const double unit = k.unit;
  if (k.outlined && k.penWidth == k.unit) {
    o.inner = MakeRoundedBox(x0 + unit, y0 + unit, x1 - unit, y1 - unit, o.outer.rx - unit,
                             o.outer.ry - unit);
  } else if (k.outlined) {
    // A wide pen is centred on the path through the outermost pixels' centres
    // and has round joins: the band between the path grown and shrunk by half
    // the pen.
    const double half = k.penWidth / 2.0, centre = 0.5 * unit;
    const RoundedBox path = MakeRoundedBox(x0 + centre, y0 + centre, x1 - centre, y1 - centre,
                                           k.cornerWidth / 2.0, k.cornerHeight / 2.0);
    o.outer = MakeRoundedBox(path.x0 - half, path.y0 - half, path.x1 + half, path.y1 + half,
                             path.rx + half, path.ry + half);
    o.inner = MakeRoundedBox(path.x0 + half, path.y0 + half, path.x1 - half, path.y1 - half,
                             path.rx - half, path.ry - half);
  }
  o.left = int(std::floor(o.outer.x0)), o.right = int(std::ceil(o.outer.x1));
  o.top = int(std::floor(o.outer.y0)), o.bottom = int(std::ceil(o.outer.y1));
  return o;
}

struct PlacedLine {
  LineKey key;
  int originX, originY;
};

// The line as gdi_scale.cpp places it, centre to centre, from its origin.
PlacedLine LineOf(const DeviceLine& l) {
  const double half = l.width / 2;
  const double ox = std::floor(std::min(l.x0, l.x1) - half);
  const double oy = std::floor(std::min(l.y0, l.y1) - half);
  return {{l.x0 - ox, l.y0 - oy, l.x1 - ox, l.y1 - oy, l.width, l.round}, int(ox), int(oy)};
}

Outline LineOutline(const LineKey& k) {
  Outline o;
  o.line = true;
  o.stroke = MakeStroke(k.x0, k.y0, k.x1, k.y1, k.width / 2, k.round);
  const double half = o.stroke.half;
  o.left = int(std::floor(std::min(k.x0, k.x1) - half));
  o.right = int(std::ceil(std::max(k.x0, k.x1) + half));
  o.top = int(std::floor(std::min(k.y0, k.y1) - half));
  o.bottom = int(std::ceil(std::max(k.y0, k.y1) + half));
  return o;
}

// ---- Rows inside the clip -----------------------------------------------------------------
// Works out only the rows and columns inside limits, each from the outline
// alone; nothing outside them is looked at.
void DrawRows(cairo_surface_t* s, RECT limits, const Outline& o, int originX, int originY,
              const Ink& ink) {
  Written w{limits.right, limits.left, std::max(originY + o.top, int(limits.top)),
            std::min(originY + o.bottom, int(limits.bottom))};
  if (w.top >= w.bottom || limits.left >= limits.right) return;
  const PixelRows pixels = OpenPixels(s);
  for (int y = w.top; y < w.bottom; ++y) {
    uint32_t* row = pixels.Row(y);
    RowCover outer, inner;
    CoverRow(o, y - originY, &outer, &inner);
    const RowPieces pieces =
        SplitRow(outer, inner, o.filled, limits.left - originX, limits.right - originX);
    for (int k = 0; k < pieces.count; ++k) {
      const Piece& piece = pieces.pieces[k];
      const int lo = originX + piece.from, hi = originX + piece.to;
      w.Add(lo, hi);
      FillPiece(row, lo, hi, piece.kind, ink);
      if (piece.kind != PieceKind::Blend) continue;
      for (int x = piece.from; x < piece.to; ++x) {
        const Weights weights = PixelWeights(o, outer, inner, x);
        uint32_t& pixel = row[originX + x];
        pixel = Blend(pixel, ink, weights.outer, weights.inner);
      }
    }
  }
  w.Mark(s);
}

// ---- Kept plans (gdi_figure_plans.cpp) ------------------------------------------------------
// Draws a kept plan with its origin at (originX, originY), within limits.
void DrawPlan(cairo_surface_t* s, RECT limits, const Plan& plan, int originX, int originY,
              const Ink& ink) {
  const int rows = int(plan.rowStart.size()) - 1;
  Written w{limits.right, limits.left, std::max(originY + plan.top, int(limits.top)),
            std::min(originY + plan.top + rows, int(limits.bottom))};
  if (w.top >= w.bottom || limits.left >= limits.right) return;
  const PixelRows pixels = OpenPixels(s);
  for (int y = w.top; y < w.bottom; ++y) {
    uint32_t* row = pixels.Row(y);
    const int index = y - originY - plan.top;
    for (uint32_t k = plan.rowStart[index]; k < plan.rowStart[index + 1]; ++k) {
      const PlannedPiece& piece = plan.pieces[k];
      const int from = originX + piece.from;
      const int lo = std::max(from, int(limits.left));
      const int hi = std::min(originX + piece.to, int(limits.right));
      if (lo >= hi) continue;
      w.Add(lo, hi);
      FillPiece(row, lo, hi, piece.kind, ink);
      if (piece.kind != PieceKind::Blend) continue;
      const uint16_t* weights = plan.weights.data() + piece.weights + 2 * size_t(lo - from);
      for (int x = lo; x < hi; ++x, weights += 2)
        row[x] = Blend(row[x], ink, weights[0], weights[1]);
    }
  }
  w.Mark(s);
}

// ---- Which way ----------------------------------------------------------------------------
// A plan is kept for an outline that lies within the picture grown by its
// own size each way, where planning all of it costs about what drawing it
// does; anything reaching further is drawn a row at a time inside the clip.
bool Planned(RasterPath path, const Outline& o, int originX, int originY, RECT bounds) {
  if (path != RasterPath::Chosen) return path == RasterPath::KeptPlan;
  const int64_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  return int64_t{originX} + o.left >= bounds.left - w &&
         int64_t{originX} + o.right <= bounds.right + w &&
         int64_t{originY} + o.top >= bounds.top - h &&
         int64_t{originY} + o.bottom <= bounds.bottom + h;
}

// ---- In device pixels ------------------------------------------------------------------
void Draw(cairo_surface_t* s, RECT clip, const DeviceFigure& f, RasterPath path) {
  if (!f.outlined && !f.filled) return;
  const PlacedFigure placed = FigureOf(f);
  const RECT bounds = SurfaceBounds(s), limits = Intersect(clip, bounds);
  const Outline o = FigureOutline(placed.key);
  const Ink ink{f.filled, PixelOf(f.brushColor), PixelOf(f.penColor)};
  if (!Planned(path, o, placed.originX, placed.originY, bounds)) {
    DrawRows(s, limits, o, placed.originX, placed.originY, ink);
    return;
  }
  const Plan& plan = FigurePlan(placed.key, o);
  DrawPlan(s, limits, plan, placed.originX, placed.originY, ink);
}

void Draw(cairo_surface_t* s, RECT clip, const DeviceLine& l, RasterPath path) {
  const PlacedLine line = LineOf(l);
  const RECT bounds = SurfaceBounds(s), limits = Intersect(clip, bounds);
  const Outline o = LineOutline(line.key);
  const Ink ink{false, 0, PixelOf(l.color)};
  if (!Planned(path, o, line.originX, line.originY, bounds)) {
    DrawRows(s, limits, o, line.originX, line.originY, ink);
    return;
  }
  const Plan& plan = LinePlan(line.key, o);
  DrawPlan(s, limits, plan, line.originX, line.originY, ink);
}

// ---- Surfaces that are not images ------------------------------------------------------
// The same figure or line dx, dy whole pixels away, and in white.
DeviceFigure Moved(DeviceFigure f, int dx, int dy) {
  f.left += dx, f.right += dx, f.top += dy, f.bottom += dy;
  return f;
}
DeviceLine Moved(DeviceLine l, int dx, int dy) {
  l.x0 += dx, l.x1 += dx, l.y0 += dy, l.y1 += dy;
  return l;
}
void Whiten(DeviceFigure& f) { f.penColor = f.brushColor = RGB(255, 255, 255); }
void Whiten(DeviceLine& l) { l.color = RGB(255, 255, 255); }

// The figure or line drawn on transparent black gives each pixel its colour
// already weighted by coverage, and drawn in white its coverage: together a
// premultiplied picture to composite over the surface.
template <typename Geometry>
void Composite(cairo_surface_t* s, RECT area, const Geometry& g, cairo_surface_t* colour,
               cairo_surface_t* cover) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  Geometry moved = Moved(g, -area.left, -area.top);
  Draw(colour, {0, 0, w, h}, moved, RasterPath::Chosen);
  Whiten(moved);
  Draw(cover, {0, 0, w, h}, moved, RasterPath::Chosen);
  const PixelRows colours = OpenPixels(colour), covers = OpenPixels(cover);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = colours.Row(y);
    const uint32_t* alpha = covers.Row(y);
    for (int x = 0; x < w; ++x) row[x] = (alpha[x] << 24) | (row[x] & 0xFFFFFF);
  }
  cairo_surface_mark_dirty(colour);
  cairo_t* cr = ClippedCairo(s, area);
  cairo_set_source_surface(cr, colour, area.left, area.top);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// The part inside the clip of what may touch box, on images of that size.
template <typename Geometry>
void ThroughImage(cairo_surface_t* s, RECT clip, RECT box, const Geometry& g) {
  const RECT area = Intersect(clip, box);
  const int64_t w = area.right - area.left, h = area.bottom - area.top;
  if (Empty(area) || w * h > (int64_t{1} << 26)) return;
  cairo_surface_t* colour = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  cairo_surface_t* cover = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  if (WritablePixels(colour) && WritablePixels(cover)) Composite(s, area, g, colour, cover);
  cairo_surface_destroy(colour);
  cairo_surface_destroy(cover);
}

template <typename Geometry>
void Raster(cairo_surface_t* s, RECT clip, const Entry& e, const Geometry& g, RasterPath path) {
  if (WritablePixels(s)) {
    Draw(s, clip, g, path);
  } else {
    ThroughImage(s, clip, e.box, g);
  }
}

}  // namespace

void RasterFigure(cairo_surface_t* s, RECT clip, const Entry& e, RasterPath path) {
  Raster(s, clip, e, FigureAt(e), path);
}

void RasterLine(cairo_surface_t* s, RECT clip, const Entry& e, RasterPath path) {
  Raster(s, clip, e, LineAt(e), path);
}

}  // namespace w32::gdi
