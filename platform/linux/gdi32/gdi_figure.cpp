// A scanline rasteriser for the shapes a frame is made of, on image
// surfaces, several times faster than cairo's general path filler.
//
// Implements: filled and outlined rounded rectangles and ellipses inside
// (left, top, right, bottom) with corner ellipses of the given width and
// height (the whole box for an ellipse); with a 1-pixel pen the outline is the
// band between that shape and the same shape one pixel inside it, so straight
// edges are whole pixels. Lines of any width with flat or round ends.
// Coverage is exact across each row and sampled on 8 sub-rows.
// Wider figure pens are the band between the path through the outermost
// pixels' centres grown and shrunk by half the pen.
// Limits: RGB24 and ARGB32 image surfaces only; anything else is left to
// cairo (the caller's fallback).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"

namespace w32::gdi {
namespace {

constexpr int kSubRows = 8;

struct Shape {
  double x0, y0, x1, y1;  // box, right and bottom excluded
  double rx, ry;          // corner radii, at most half the box
};

struct RowCover {
  double a[kSubRows];  // covered span [a, b) on each sub-row
  double b[kSubRows];
  int anyLo, anyHi;    // pixels with any coverage
  int fullLo, fullHi;  // pixels covered completely
};

Shape MakeShape(double x0, double y0, double x1, double y1, double rx, double ry) {
  rx = std::clamp(rx, 0.0, std::max(0.0, (x1 - x0) / 2));
  ry = std::clamp(ry, 0.0, std::max(0.0, (y1 - y0) / 2));
  return {x0, y0, x1, y1, rx, ry};
}

// The shape's horizontal extent at height y (a >= b when it has none).
void Span(const Shape& s, double y, double* a, double* b) {
  *a = 1, *b = 0;
  if (y < s.y0 || y >= s.y1 || s.x1 <= s.x0) return;
  double dy = std::max({s.y0 + s.ry - y, y - (s.y1 - s.ry), 0.0});  // into a corner
  double t = s.ry > 0 ? dy / s.ry : 0;
  double dx = s.rx * std::sqrt(std::max(0.0, 1 - t * t));
  *a = s.x0 + s.rx - dx;
  *b = s.x1 - s.rx + dx;
}

// Fills in the runs of pixels touched and covered, from the sub-row spans.
void Summarise(RowCover& c) {
  double minA = 1e18, maxA = -1e18, minB = 1e18, maxB = -1e18;
  bool every = true;
  for (int i = 0; i < kSubRows; ++i) {
    if (c.a[i] >= c.b[i]) {
      every = false;
      continue;
    }
    minA = std::min(minA, c.a[i]), maxA = std::max(maxA, c.a[i]);
    minB = std::min(minB, c.b[i]), maxB = std::max(maxB, c.b[i]);
  }
  bool none = minA > maxA;
  c.anyLo = none ? 0 : int(std::floor(minA));
  c.anyHi = none ? 0 : int(std::ceil(maxB));
  c.fullLo = every ? int(std::ceil(maxA)) : 0;
  c.fullHi = every ? int(std::floor(minB)) : 0;
}

RowCover Cover(const Shape& s, int row) {
  RowCover c;
  if (row >= s.y0 + s.ry && row + 1 <= s.y1 - s.ry && s.x1 > s.x0) {  // between the corners
    std::fill(c.a, c.a + kSubRows, s.x0);
    std::fill(c.b, c.b + kSubRows, s.x1);
    c.anyLo = int(std::floor(s.x0)), c.fullLo = int(std::ceil(s.x0));
    c.anyHi = int(std::ceil(s.x1)), c.fullHi = int(std::floor(s.x1));
    return c;
  }
  for (int i = 0; i < kSubRows; ++i) Span(s, row + (i + 0.5) / kSubRows, &c.a[i], &c.b[i]);
  Summarise(c);
  return c;
}

// A stroke from (x0, y0) to (x1, y1), half its width either side, with round
// or flat ends: a convex shape, so each sub-row meets it in one span.
struct Stroke {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, half = 0;
  bool round = false;
  bool body = false;              // false when the ends coincide
  double px[4] = {}, py[4] = {};  // the body's corners
};

Stroke MakeStroke(double x0, double y0, double x1, double y1, double half, bool round) {
  Stroke s;
  s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1, s.half = half, s.round = round;
  double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
  if (length == 0) return s;
  double nx = -dy / length * half, ny = dx / length * half;
  s.body = true;
  double px[] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx}, py[] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
  std::copy(px, px + 4, s.px);
  std::copy(py, py + 4, s.py);
  return s;
}

void StrokeSpan(const Stroke& s, double y, double* a, double* b) {
  double lo = 1e18, hi = -1e18;
  for (int i = 0; i < 4 && s.body; ++i) {
    int j = (i + 1) % 4;
    if (s.py[i] == s.py[j] || y < std::min(s.py[i], s.py[j]) || y > std::max(s.py[i], s.py[j])) {
      continue;
    }
    double x = s.px[i] + (y - s.py[i]) * (s.px[j] - s.px[i]) / (s.py[j] - s.py[i]);
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  for (int end = 0; end < 2 && s.round; ++end) {
    double cx = end ? s.x1 : s.x0, cy = end ? s.y1 : s.y0, d = y - cy;
    if (std::abs(d) >= s.half) continue;
    double w = std::sqrt(s.half * s.half - d * d);
    lo = std::min(lo, cx - w), hi = std::max(hi, cx + w);
  }
  *a = lo <= hi ? lo : 1;
  *b = lo <= hi ? hi : 0;
}

double Coverage(const RowCover& c, int x) {
  double sum = 0;
  for (int i = 0; i < kSubRows; ++i) {
    sum += std::clamp(std::min(x + 1.0, c.b[i]) - std::max(double(x), c.a[i]), 0.0, 1.0);
  }
  return sum / kSubRows;
}

bool Inside(int x, int lo, int hi) { return x >= lo && x < hi; }

// background * (1 - outer) + pen * (outer - inner) + fill * inner, per channel,
// with the weights in 256ths.
uint32_t OuterWeight(double outer) { return uint32_t(outer * 256 + 0.5); }
uint32_t InnerWeight(double inner, uint32_t outer) {
  return std::min(uint32_t(inner * 256 + 0.5), outer);
}

}  // namespace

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

struct Paint {
  bool fill;  // false: the inside keeps what was there
  uint32_t fillPixel, penPixel;
};

void Fill(uint32_t* row, int from, int to, uint32_t pixel) {
  // wchar_t is 32 bits here, and glibc's wmemset is the fastest 32-bit fill at hand.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(row + from), wchar_t(pixel), size_t(to - from));
}

enum class PieceKind : uint8_t { Keep, Fill, Pen, Blend };
struct Piece {
  int from, to;
  PieceKind kind;
};
struct Plan {
  Piece pieces[7];
  int count = 0;
};

// Splits a row where any of the four runs starts or ends; inside a piece
// every pixel is alike: all fill, all pen, or edge pixels blended one by one.
// Only pixels in [clipLo, clipHi) are planned; a piece cut short by the clip
// keeps its kind, since every pixel inside a piece is alike.
Plan MakePlan(int clipLo, int clipHi, const RowCover& outer, const RowCover& inner,
              const Paint& p) {
  int lo = std::max(outer.anyLo, clipLo), hi = std::min(outer.anyHi, clipHi);
  if (hi < lo) hi = lo;
  // In the order nested shapes give them, so the sort rarely moves anything.
  int cuts[] = {lo,           outer.fullLo, inner.anyLo,  inner.fullLo,
                inner.fullHi, inner.anyHi,  outer.fullHi, hi};
  for (int& c : cuts) c = std::clamp(c, lo, hi);
  for (int i = 1; i < 8; ++i) {
    for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
  }
  Plan plan;
  for (int i = 0; i + 1 < 8; ++i) {
    int from = cuts[i], to = cuts[i + 1];
    if (from == to) continue;
    PieceKind kind = PieceKind::Blend;
    if (Inside(from, inner.fullLo, inner.fullHi)) {
      kind = p.fill ? PieceKind::Fill : PieceKind::Keep;
    } else if (Inside(from, outer.fullLo, outer.fullHi) &&
               !Inside(from, inner.anyLo, inner.anyHi)) {
      kind = PieceKind::Pen;
    }
    plan.pieces[plan.count++] = {from, to, kind};
  }
  return plan;
}

// Rows and columns that lie in the clip and in the surface.
RECT Limits(cairo_surface_t* s, RECT clip) { return Intersect(clip, SurfaceBounds(s)); }

// ---- Figure plans ------------------------------------------------------------------
// The same cards, buttons and discs are drawn every frame. A figure's rows,
// their pieces and the weights of its edge pixels depend only on its size,
// corners and pen, so they are worked out once, with the box at the origin,
// and kept; drawing is then fills and weighted blends.
struct PlannedPiece {
  int from, to;  // from the box's left edge
  PieceKind kind;
  uint32_t weights;  // Blend: index of the first pixel's outer weight
};

struct FigurePlan {
  int top = 0;                     // first row, from the box's top edge
  std::vector<uint32_t> rowStart;  // row i's pieces: [rowStart[i], rowStart[i + 1])
  std::vector<PlannedPiece> pieces;
  std::vector<uint16_t> weights;  // outer and inner weight per blended pixel
  size_t Bytes() const {
    return rowStart.capacity() * sizeof(uint32_t) + pieces.capacity() * sizeof(PlannedPiece) +
           weights.capacity() * sizeof(uint16_t);
  }
};

// Appends one row's pieces and blend weights to a plan.
void AddRow(FigurePlan& plan, const RowCover& outer, const RowCover& inner, bool same,
            const Paint& paint) {
  constexpr int kWide = 1 << 28;
  plan.rowStart.push_back(uint32_t(plan.pieces.size()));
  if (outer.anyLo >= outer.anyHi) return;
  const Plan row = MakePlan(-kWide, kWide, outer, inner, paint);
  for (int k = 0; k < row.count; ++k) {
    const Piece& piece = row.pieces[k];
    plan.pieces.push_back({piece.from, piece.to, piece.kind, uint32_t(plan.weights.size())});
    if (piece.kind != PieceKind::Blend) continue;
    for (int x = piece.from; x < piece.to; ++x) {
      const double co = Coverage(outer, x), ci = same ? co : Coverage(inner, x);
      const uint32_t wo = OuterWeight(co);
      plan.weights.push_back(uint16_t(wo));
      plan.weights.push_back(uint16_t(InnerWeight(ci, wo)));
    }
  }
}

// Everything a plan depends on, in device pixels: the box from the plan's
// whole-pixel origin (a fraction only where a figure keeps its exact place
// at a fractional scale), the corners and the pens.
struct FigureKey {
  double x0, y0, x1, y1, cornerWidth, cornerHeight;
  int penWidth, unit;
  bool outlined, filled;
  bool operator==(const FigureKey&) const = default;
};

struct FigureKeyHash {
  size_t operator()(const FigureKey& k) const {
    size_t h = 1469598103934665603ull;
    for (double v : {k.x0, k.y0, k.x1, k.y1, k.cornerWidth, k.cornerHeight}) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ size_t(bits)) * 1099511628211ull;
    }
    for (int v : {k.penWidth, k.unit, int(k.outlined) * 2 + int(k.filled)}) {
      h = (h ^ size_t(uint32_t(v))) * 1099511628211ull;
    }
    return h;
  }
};

// Plans kept at most, in bytes, per cache and at scale 1 (scale squared
// times that above, the scale a fraction or not): every page's figures fit, about half of it, and a
// clock's hands, whose every position is a plan of its own and seldom comes
// back, cannot make the clock grow all day.
constexpr size_t kPlanBudget = size_t{1} << 20;

// Kept plans by key; the least recently used go first when they outgrow the
// budget.
template <typename Key, typename Hash>
struct KeptPlans {
  struct Kept {
    FigurePlan plan;
    typename std::list<Key>::iterator age;  // in `recent`
  };
  std::unordered_map<Key, Kept, Hash> plans;
  std::list<Key> recent;  // most recently used first
  size_t bytes = 0;
  template <typename Build>
  const FigurePlan& Get(const Key& key, Build build) {
    if (auto found = plans.find(key); found != plans.end()) {
      recent.splice(recent.begin(), recent, found->second.age);
      return found->second.plan;
    }
    FigurePlan plan = build();
    const size_t budget = size_t(double(kPlanBudget) * LargestScale() * LargestScale());
    while (!recent.empty() && bytes + plan.Bytes() > budget) {
      auto oldest = plans.find(recent.back());
      bytes -= oldest->second.plan.Bytes();
      plans.erase(oldest);
      recent.pop_back();
    }
    bytes += plan.Bytes();
    recent.push_front(key);
    return plans.emplace(key, Kept{std::move(plan), recent.begin()}).first->second.plan;
  }
};

KeptPlans<FigureKey, FigureKeyHash>& Plans() {
  static auto* cache = new KeptPlans<FigureKey, FigureKeyHash>;
  return *cache;
}

// The figure's outline and inside, its box as the key places it.
void FigureShapes(const FigureKey& k, Shape* outer, Shape* inner) {
  const double x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
  *outer = MakeShape(x0, y0, x1, y1, k.cornerWidth / 2.0, k.cornerHeight / 2.0);
  *inner = *outer;
  // Device pixels: a 1-pixel pen is unit wide and the outermost pixels'
  // centres are half a unit in.
  const int unit = k.unit;
  if (k.outlined && k.penWidth == unit) {
    *inner =
        MakeShape(x0 + unit, y0 + unit, x1 - unit, y1 - unit, outer->rx - unit, outer->ry - unit);
  } else if (k.outlined) {
    // A wide pen is centred on the path through the outermost pixels' centres
    // and has round joins: the band between the path grown and shrunk by half
    // the pen.
    const double half = k.penWidth / 2.0, centre = 0.5 * unit;
    const Shape path = MakeShape(x0 + centre, y0 + centre, x1 - centre, y1 - centre,
                                 k.cornerWidth / 2.0, k.cornerHeight / 2.0);
    *outer = MakeShape(path.x0 - half, path.y0 - half, path.x1 + half, path.y1 + half,
                       path.rx + half, path.ry + half);
    *inner = MakeShape(path.x0 + half, path.y0 + half, path.x1 - half, path.y1 - half,
                       path.rx - half, path.ry - half);
  }
}

FigurePlan BuildPlan(const FigureKey& k) {
  Shape outer, inner;
  FigureShapes(k, &outer, &inner);
  const Paint paint{k.filled, 0, 0};
  FigurePlan plan;
  plan.top = int(std::floor(outer.y0));
  const int bottom = int(std::ceil(outer.y1));
  for (int y = plan.top; y < bottom; ++y) {
    const RowCover o = Cover(outer, y);
    AddRow(plan, o, k.outlined ? Cover(inner, y) : o, !k.outlined, paint);
  }
  plan.rowStart.push_back(uint32_t(plan.pieces.size()));
  return plan;
}

// The plan of a figure whose origin is at (originX, originY).
const FigurePlan& PlanFor(const DeviceFigure& f, double originX, double originY) {
  const FigureKey key{f.left - originX, f.top - originY, f.right - originX, f.bottom - originY,
                      f.cornerWidth,    f.cornerHeight,  f.penWidth,        f.unit,
                      f.outlined,       f.filled};
  return Plans().Get(key, [&] { return BuildPlan(key); });
}

// Draws a kept plan with its origin at (originX, originY), within limits.
void DrawPlan(cairo_surface_t* s, RECT limits, const FigurePlan& plan, int originX, int originY,
              bool filled, uint32_t fill, uint32_t pen) {
  const int rows = int(plan.rowStart.size()) - 1;
  const int top = std::max(originY + plan.top, int(limits.top));
  const int bottom = std::min(originY + plan.top + rows, int(limits.bottom));
  if (top >= bottom || limits.left >= limits.right) return;
  const PixelRows pixels = OpenPixels(s);
  int left = limits.right, right = limits.left;
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = pixels.Row(y);
    const int index = y - originY - plan.top;
    for (uint32_t k = plan.rowStart[index]; k < plan.rowStart[index + 1]; ++k) {
      const PlannedPiece& piece = plan.pieces[k];
      const int from = originX + piece.from;
      const int lo = std::max(from, int(limits.left));
      const int hi = std::min(originX + piece.to, int(limits.right));
      if (lo >= hi) continue;
      left = std::min(left, lo), right = std::max(right, hi);
      if (piece.kind == PieceKind::Fill) Fill(row, lo, hi, fill);
      if (piece.kind == PieceKind::Pen) Fill(row, lo, hi, pen);
      if (piece.kind != PieceKind::Blend) continue;
      const uint16_t* w = plan.weights.data() + piece.weights + 2 * size_t(lo - from);
      for (int x = lo; x < hi; ++x, w += 2) {
        row[x] = BlendWeights(row[x], pen, filled ? fill : row[x], w[0], w[1]);
      }
    }
  }
  if (left < right) cairo_surface_mark_dirty_rectangle(s, left, top, right - left, bottom - top);
}

// ---- Line plans: a line's rows, kept like a figure's ------------------------------------
struct LineKey {
  double x0, y0, x1, y1, width;  // from the plan's origin
  bool round;
  bool operator==(const LineKey&) const = default;
};

struct LineKeyHash {
  size_t operator()(const LineKey& k) const {
    size_t h = 1469598103934665603ull;
    for (double v : {k.x0, k.y0, k.x1, k.y1, k.width, k.round ? 1.0 : 0.0}) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ size_t(bits)) * 1099511628211ull;
    }
    return h;
  }
};

KeptPlans<LineKey, LineKeyHash>& Lines() {
  static auto* cache = new KeptPlans<LineKey, LineKeyHash>;
  return *cache;
}

FigurePlan BuildLinePlan(const LineKey& k) {
  const Stroke stroke = MakeStroke(k.x0, k.y0, k.x1, k.y1, k.width / 2, k.round);
  RowCover none;
  std::fill(none.a, none.a + kSubRows, 1.0);
  std::fill(none.b, none.b + kSubRows, 0.0);
  none.anyLo = none.anyHi = none.fullLo = none.fullHi = 0;
  const Paint paint{false, 0, 0};
  FigurePlan plan;
  plan.top = int(std::floor(std::min(k.y0, k.y1) - stroke.half));
  const int bottom = int(std::ceil(std::max(k.y0, k.y1) + stroke.half));
  for (int y = plan.top; y < bottom; ++y) {
    RowCover c;
    for (int i = 0; i < kSubRows; ++i)
      StrokeSpan(stroke, y + (i + 0.5) / kSubRows, &c.a[i], &c.b[i]);
    Summarise(c);
    AddRow(plan, c, none, false, paint);
  }
  plan.rowStart.push_back(uint32_t(plan.pieces.size()));
  return plan;
}

}  // namespace

bool RasterFigure(cairo_surface_t* s, RECT clip, const DeviceFigure& f) {
  if (!WritablePixels(s)) return false;
  if (!f.outlined && !f.filled) return true;
  // A box too big to plan a row at a time is left to cairo.
  if ((f.right - f.left) * (f.bottom - f.top) > double(int64_t{1} << 26)) return false;
  const double originX = std::floor(f.left), originY = std::floor(f.top);
  DrawPlan(s, Limits(s, clip), PlanFor(f, originX, originY), int(originX), int(originY), f.filled,
           PixelOf(f.brushColor), PixelOf(f.penColor));
  return true;
}

bool RasterLine(cairo_surface_t* s, RECT clip, double x0, double y0, double x1, double y1,
                double width, bool round, COLORREF color) {
  if (!WritablePixels(s)) return false;
  // The plan's origin: whole pixels, so the line's rows are its own wherever it is.
  const double half = width / 2;
  const double ox = std::floor(std::min(x0, x1) - half), oy = std::floor(std::min(y0, y1) - half);
  if (std::abs(ox) > (1 << 24) || std::abs(oy) > (1 << 24)) return false;
  const LineKey key{x0 - ox, y0 - oy, x1 - ox, y1 - oy, width, round};
  const FigurePlan& plan = Lines().Get(key, [&] { return BuildLinePlan(key); });
  DrawPlan(s, Limits(s, clip), plan, int(ox), int(oy), false, 0, PixelOf(color));
  return true;
}

}  // namespace w32::gdi
