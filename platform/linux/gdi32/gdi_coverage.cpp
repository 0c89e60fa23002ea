// Coverage of one row of device pixels by a figure or a line (gdi_coverage.h).
//
// Implements: exact spans of rounded rectangles, ellipses and strokes on 8
// sub-rows, each pixel's coverage across its row exactly and down it by
// those samples, and the split of a row where any run of touched or covered
// pixels starts or ends.
// Limits: each row is worked out on its own, from the outline alone: nothing
// is carried from one row to the next, so no error builds up along a figure.
#include "platform/linux/gdi32/gdi_coverage.h"

#include <algorithm>
#include <cmath>

namespace w32::gdi {

RoundedBox MakeRoundedBox(double x0, double y0, double x1, double y1, double rx, double ry) {
  rx = std::clamp(rx, 0.0, std::max(0.0, (x1 - x0) / 2));
  ry = std::clamp(ry, 0.0, std::max(0.0, (y1 - y0) / 2));
  return {x0, y0, x1, y1, rx, ry};
}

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

namespace {

// ---- Spans on one sub-row -----------------------------------------------------------
// Where a rounded box's corners start and end, as each sub-row's span needs it.
struct Corners {
  double top, bottom;  // heights of the corner ellipses' centres
  double ry;           // their vertical radius, 1 without corners (dy is 0 then)
};
Corners CornersOf(const RoundedBox& box) {
  return {box.y0 + box.ry, box.y1 - box.ry, box.ry > 0 ? box.ry : 1};
}

// The rounded box's horizontal extent at a height y inside the box.
void SpanInside(const RoundedBox& box, Corners c, double y, double* a, double* b) {
  const double dy = std::max(std::max(c.top - y, y - c.bottom), 0.0);  // into a corner
  const double t = dy / c.ry;
  const double dx = box.rx * std::sqrt(std::max(0.0, 1 - t * t));
  *a = box.x0 + box.rx - dx;
  *b = box.x1 - box.rx + dx;
}

// The rounded box's horizontal extent at height y (a >= b when it has none).
void Span(const RoundedBox& box, double y, double* a, double* b) {
  *a = 1, *b = 0;
  if (y >= box.y0 && y < box.y1 && box.x1 > box.x0) SpanInside(box, CornersOf(box), y, a, b);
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

// ---- One row --------------------------------------------------------------------------
double SubRow(int row, int i) { return row + (i + 0.5) / kSubRows; }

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

RowCover Cover(const RoundedBox& box, int row) {
  RowCover c;
  if (row >= box.y0 + box.ry && row + 1 <= box.y1 - box.ry &&
      box.x1 > box.x0) {  // between the corners
    std::fill(c.a, c.a + kSubRows, box.x0);
    std::fill(c.b, c.b + kSubRows, box.x1);
    c.anyLo = int(std::floor(box.x0)), c.fullLo = int(std::ceil(box.x0));
    c.anyHi = int(std::ceil(box.x1)), c.fullHi = int(std::floor(box.x1));
    return c;
  }
  if (row >= box.y0 && row + 1 <= box.y1 && box.x1 > box.x0) {
    // Every sub-row is inside the box: a loop without tests, which the
    // compiler works two sub-rows at a time.
    const Corners corners = CornersOf(box);
    for (int i = 0; i < kSubRows; ++i) SpanInside(box, corners, SubRow(row, i), &c.a[i], &c.b[i]);
  } else {
    for (int i = 0; i < kSubRows; ++i) Span(box, SubRow(row, i), &c.a[i], &c.b[i]);
  }
  Summarise(c);
  return c;
}

RowCover StrokeCover(const Stroke& s, int row) {
  RowCover c;
  for (int i = 0; i < kSubRows; ++i) StrokeSpan(s, SubRow(row, i), &c.a[i], &c.b[i]);
  Summarise(c);
  return c;
}

RowCover NoCover() {
  RowCover c;
  std::fill(c.a, c.a + kSubRows, 1.0);
  std::fill(c.b, c.b + kSubRows, 0.0);
  c.anyLo = c.anyHi = c.fullLo = c.fullHi = 0;
  return c;
}

double Coverage(const RowCover& c, int x) {
  // Outside the pixels touched every term is 0, and inside the ones covered
  // every term is 1: the sum is known without adding.
  if (x < c.anyLo || x >= c.anyHi) return 0;
  if (x >= c.fullLo && x < c.fullHi) return 1;
  double sum = 0;
  for (int i = 0; i < kSubRows; ++i) {
    sum += std::clamp(std::min(x + 1.0, c.b[i]) - std::max(double(x), c.a[i]), 0.0, 1.0);
  }
  return sum / kSubRows;
}

bool Inside(int x, int lo, int hi) { return x >= lo && x < hi; }

}  // namespace

void CoverRow(const Outline& o, int y, RowCover* outer, RowCover* inner) {
  if (o.line) {
    *outer = StrokeCover(o.stroke, y);
    *inner = NoCover();
    return;
  }
  *outer = Cover(o.outer, y);
  *inner = o.outlined ? Cover(o.inner, y) : *outer;
}

Weights PixelWeights(const Outline& o, const RowCover& outer, const RowCover& inner, int x) {
  const double co = Coverage(outer, x);
  const double ci = o.line ? 0.0 : o.outlined ? Coverage(inner, x) : co;
  const uint32_t wo = uint32_t(co * 256 + 0.5);
  return {wo, std::min(uint32_t(ci * 256 + 0.5), wo)};
}

RowPieces SplitRow(const RowCover& outer, const RowCover& inner, bool filled, int lo, int hi) {
  lo = std::max(outer.anyLo, lo), hi = std::min(outer.anyHi, hi);
  if (hi < lo) hi = lo;
  // In the order nested shapes give them, so the sort rarely moves anything.
  int cuts[] = {lo,           outer.fullLo, inner.anyLo,  inner.fullLo,
                inner.fullHi, inner.anyHi,  outer.fullHi, hi};
  for (int& c : cuts) c = std::clamp(c, lo, hi);
  for (int i = 1; i < 8; ++i) {
    for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
  }
  RowPieces row;
  for (int i = 0; i + 1 < 8; ++i) {
    int from = cuts[i], to = cuts[i + 1];
    if (from == to) continue;
    PieceKind kind = PieceKind::Blend;
    if (Inside(from, inner.fullLo, inner.fullHi)) {
      kind = filled ? PieceKind::Fill : PieceKind::Keep;
    } else if (Inside(from, outer.fullLo, outer.fullHi) &&
               !Inside(from, inner.anyLo, inner.anyHi)) {
      kind = PieceKind::Pen;
    }
    row.pieces[row.count++] = {from, to, kind};
  }
  return row;
}

}  // namespace w32::gdi
