// Logical and device pixels at a desktop scale s from 1 to 4, for GDI's
// replay and for every backend's sizes, positions and input.
//
// Implements: every logical edge x lies on the device edge round(x * s),
// halves rounded up, so rectangles that touch in logical pixels touch in
// device pixels and two equal logical lengths differ by at most one device
// pixel; pens round(w * s) wide, at least 1; the logical pixel shown at a
// device pixel, the inverse of the edges; a device span grown to whole
// logical pixels.
// Limits: coordinates within +-2^40; s is used as given (1 to 4).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace w32 {

// The device edge of logical edge x: sizes (window, client, minimum) and
// positions are mapped the same way.
inline int64_t DeviceEdge(int64_t x, double s) { return int64_t(std::floor(double(x) * s + 0.5)); }
inline int DeviceLength(int logical, double s) { return int(DeviceEdge(logical, s)); }

// A pen of w logical pixels: round(w * s) device pixels, at least 1.
inline int DevicePen(int w, double s) { return int(std::max<int64_t>(1, DeviceEdge(w, s))); }

// The logical pixel drawn at device pixel d: the x whose device pixels
// [DeviceEdge(x), DeviceEdge(x + 1)) hold d. Input is mapped with it (the
// click lands on what is shown under the pointer), and so is a device size
// d: the largest logical size whose edge lies within it.
inline int64_t LogicalAt(int64_t d, double s) {
  int64_t x = int64_t(std::floor((double(d) + 0.5) / s));
  while (DeviceEdge(x, s) > d) --x;
  while (DeviceEdge(x + 1, s) <= d) ++x;
  return x;
}
inline int LogicalLength(int device, double s) { return int(LogicalAt(device, s)); }

// The device span [d0, d1) grown to the whole logical pixels it shows: from
// the device edge of the first to that of the one past the last. A change
// told in such spans lies on the logical edges a compositor works in.
inline void WholeLogicalSpan(int64_t& d0, int64_t& d1, double s) {
  if (d1 <= d0) return;
  const int64_t last = LogicalAt(d1 - 1, s);
  d0 = DeviceEdge(LogicalAt(d0, s), s);
  d1 = DeviceEdge(last + 1, s);
}

}  // namespace w32
