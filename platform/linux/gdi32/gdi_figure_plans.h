// The kept plans of figures and lines, for the rasteriser (gdi_figure.cpp):
// the same cards, buttons, discs and ticks are drawn every frame, and an
// outline's rows, their pieces and the weights of its edge pixels depend
// only on the outline, so they are worked out once, from its origin, and
// kept (gdi_figure_plans.cpp); drawing is then fills and weighted blends.
// Private to gdi_figure.cpp and gdi_figure_plans.cpp.
//
// Implements: the keys an outline is kept by and the plan of its rows.
// Limits: one thread; a plan reference is good until the next plan is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/linux/gdi32/gdi_coverage.h"

namespace w32::gdi {

// Everything a figure's outline depends on: its box from its origin, the
// whole pixel at or before its top left corner (a fraction only where a
// figure keeps its exact place at a fractional scale), its corners and pens.
struct FigureKey {
  double x0, y0, x1, y1, cornerWidth, cornerHeight;
  int penWidth, unit;
  bool outlined, filled;
  bool operator==(const FigureKey&) const = default;
};

// A line's stroke from its plan's origin, the whole pixel at or before its
// leftmost and topmost ink: its rows are then its own wherever it is.
struct LineKey {
  double x0, y0, x1, y1, width;
  bool round;
  bool operator==(const LineKey&) const = default;
};

struct PlannedPiece {
  int from, to;  // from the origin
  PieceKind kind;
  uint32_t weights;  // Blend: index of the first pixel's outer weight
};

struct Plan {
  int top = 0;                     // first row, from the origin
  std::vector<uint32_t> rowStart;  // row i's pieces: [rowStart[i], rowStart[i + 1])
  std::vector<PlannedPiece> pieces;
  std::vector<uint16_t> weights;  // outer and inner weight per blended pixel
  size_t Bytes() const {
    return rowStart.capacity() * sizeof(uint32_t) + pieces.capacity() * sizeof(PlannedPiece) +
           weights.capacity() * sizeof(uint16_t);
  }
};

// The plan of the outline kept by that key, worked out from the outline the
// first time it is asked for.
const Plan& FigurePlan(const FigureKey& key, const Outline& o);
const Plan& LinePlan(const LineKey& key, const Outline& o);

}  // namespace w32::gdi
