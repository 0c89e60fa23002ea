// The recorded drawing at a desktop scale: what each logical entry is in
// device pixels.
//
// Implements: every logical edge x on device pixel round(x * s) (scale.h),
// so fills and the boxes of rounded rectangles that touch in logical pixels
// touch on screen; pens round(w * s) wide, at least 1; a 1-pixel pen is
// unit = round(s) device pixels, so 1-pixel rules and outlines are the same
// whole number of device rows everywhere; corners, ellipses and slanted or
// wide lines keep their exact scaled geometry, antialiased; fonts at s times
// their em (a fractional size for Pango). Each entry's box is every device
// pixel it may change. At a whole scale all of it is the logical geometry
// multiplied, as it always was.
// Limits: dashes and mapping modes do not exist here, so there is nothing
// else to scale.
#include <algorithm>
#include <cmath>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/scale.h"

namespace w32::gdi {
namespace {

LONG Edge(int64_t x, double s) { return LONG(DeviceEdge(x, s)); }
LONG Down(double v) { return LONG(std::floor(v)); }
LONG Up(double v) { return LONG(std::ceil(v)); }

// Every device pixel a figure may touch: its box, and a wide pen's
// half-width and a pixel of antialiasing round it.
RECT FigureBox(const DeviceFigure& f) {
  RECT box{Down(f.left), Down(f.top), Up(f.right), Up(f.bottom)};
  if (!f.outlined || f.penWidth <= f.unit) return box;
  const LONG by = f.penWidth / 2 + 1;
  return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

RECT LineBox(const DeviceLine& l) {
  if (l.straight) return l.run;
  const double half = l.width / 2;
  return {Down(std::min(l.x0, l.x1) - half) - 1, Down(std::min(l.y0, l.y1) - half) - 1,
          Up(std::max(l.x0, l.x1) + half) + 1, Up(std::max(l.y0, l.y1) + half) + 1};
}

}  // namespace

RECT StraightRun(POINT from, POINT to) {
  if (from.y == to.y) {
    return from.x <= to.x ? RECT{from.x, from.y, to.x, from.y + 1}
                          : RECT{to.x + 1, from.y, from.x + 1, from.y + 1};
  }
  return from.y <= to.y ? RECT{from.x, from.y, from.x + 1, to.y}
                        : RECT{from.x, to.y + 1, from.x + 1, from.y + 1};
}

RECT DeviceRect(const RECT& r, double s) {
  if (s == 1) return r;
  return {Edge(r.left, s), Edge(r.top, s), Edge(r.right, s), Edge(r.bottom, s)};
}

RECT WholeLogicalPixels(const RECT& r, double s) {
  int64_t left = r.left, right = r.right, top = r.top, bottom = r.bottom;
  WholeLogicalSpan(left, right, s);
  WholeLogicalSpan(top, bottom, s);
  return {LONG(left), LONG(top), LONG(right), LONG(bottom)};
}

DeviceFigure FigureAt(const Entry& e) {
  const double s = e.scale;
  const RECT r = e.rect;
  DeviceFigure f;
  // Without a straight edge nothing has to meet a pixel's edge, and the
  // shape is kept where it is; a circle stays round.
  const bool curved = e.cornerWidth >= r.right - r.left && e.cornerHeight >= r.bottom - r.top;
  if (curved) {
    f.left = r.left * s, f.top = r.top * s, f.right = r.right * s, f.bottom = r.bottom * s;
  } else {
    const RECT d = DeviceRect(r, s);
    f.left = d.left, f.top = d.top, f.right = d.right, f.bottom = d.bottom;
  }
  f.cornerWidth = e.cornerWidth * s;
  f.cornerHeight = e.cornerHeight * s;
  f.outlined = e.outlined;
  f.penWidth = e.outlined ? DevicePen(e.penWidth, s) : 0;
  f.unit = DevicePen(1, s);
  f.filled = e.filled;
  f.brushColor = e.brushColor;
  f.penColor = e.penColor;
  return f;
}

DeviceLine LineAt(const Entry& e) {
  const double s = e.scale;
  const POINT from{e.rect.left, e.rect.top}, to{e.rect.right, e.rect.bottom};
  DeviceLine l;
  l.color = e.penColor;
  // A 1-pixel pen runs through the pixels' centres and is pulled back half
  // a pixel along the line at both ends: the first pixel is covered, the
  // last is not. A wider pen of odd width is centred on the pixels'
  // centres, an even one on their corners, and has round ends.
  const bool thin = e.penWidth == 1;
  const double centre = e.penWidth % 2 ? 0.5 : 0;
  l.x0 = (from.x + centre) * s, l.y0 = (from.y + centre) * s;
  l.x1 = (to.x + centre) * s, l.y1 = (to.y + centre) * s;
  l.width = DevicePen(e.penWidth, s);
  l.round = !thin;
  if (thin) {
    const double dx = l.x1 - l.x0, dy = l.y1 - l.y0, length = std::hypot(dx, dy);
    const double half = 0.5 * s;
    const double ux = length > 0 ? half * dx / length : 0, uy = length > 0 ? half * dy / length : 0;
    l.x0 -= ux, l.y0 -= uy, l.x1 -= ux, l.y1 -= uy;
  }
  if (thin && (from.x == to.x || from.y == to.y)) {
    // Along a row or column it is a run of whole pixels: along its length
    // its ends are edges; across it, it is a 1-pixel pen wide from the edge
    // where its pixels begin.
    const LONG unit = DevicePen(1, s);
    l.straight = true;
    l.run = DeviceRect(StraightRun(from, to), s);
    if (from.y == to.y) {
      l.run.bottom = l.run.top + unit;
    } else {
      l.run.right = l.run.left + unit;
    }
  }
  return l;
}

Entry TextAt(const Entry& e) {
  Entry d = e;
  d.rect = DeviceRect(e.rect, e.scale);
  d.face = e.keptFace ? e.keptFace : ScaledFace(e.face, e.scale);
  return d;
}

Entry ScaledEntry(const Entry& e, double scale, const WCHAR* text, RECT bounds) {
  Entry d = e;
  d.scale = scale;
  RECT box{};
  switch (e.op) {
    case Op::Fill: box = DeviceRect(e.box, scale); break;
    case Op::Figure: box = FigureBox(FigureAt(d)); break;
    case Op::Line: box = LineBox(LineAt(d)); break;
    // Text is laid out afresh at the larger size, so its box is its own.
    case Op::Text: box = ScaleTextEntry(d, text); break;
  }
  d.box = Intersect(box, bounds);
  return d;
}

void ScaleRecording(const Recording& from, double scale, Recording& to) {
  to.width = DeviceLength(from.width, scale);
  to.height = DeviceLength(from.height, scale);
  to.text = from.text;
  to.entries.clear();
  to.entries.reserve(from.entries.size());
  const RECT bounds{0, 0, to.width, to.height};
  for (const Entry& e : from.entries) {
    to.entries.push_back(ScaledEntry(e, scale, from.TextOf(e), bounds));
  }
}

}  // namespace w32::gdi
