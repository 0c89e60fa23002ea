// What a figure or a line covers on one row of device pixels, for the
// rasteriser (gdi_figure.cpp) and its kept plans (gdi_figure_plans.cpp):
// the exact span on each of a few sub-rows, each pixel's weights, and the
// row split into pieces of alike pixels.
// Private to gdi_coverage.cpp, gdi_figure.cpp and gdi_figure_plans.cpp.
//
// Implements: rounded rectangles and ellipses (a box and corner radii) and
// strokes with flat or round ends, each measured from an origin of its own.
// Every value is a pure function of the outline and of the row and column
// asked for, never of a clip or of the rows asked for before, so a pixel
// comes out the same whichever rows are drawn and however they are reached.
// Limits: coordinates from the origin within +-2^28; spans are exact in
// double precision well beyond the +-2^25 the layer's limits allow.
#pragma once

#include <cstdint>

namespace w32::gdi {

constexpr int kSubRows = 8;

// A rounded rectangle: the box, right and bottom excluded, and the radii of
// its corner ellipses (at most half the box; the whole box is an ellipse).
struct RoundedBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double rx = 0, ry = 0;
};
RoundedBox MakeRoundedBox(double x0, double y0, double x1, double y1, double rx, double ry);

// A stroke from (x0, y0) to (x1, y1), half its width either side, with round
// or flat ends: a convex shape, so each sub-row meets it in one span.
struct Stroke {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, half = 0;
  bool round = false;
  bool body = false;              // false when the ends coincide
  double px[4] = {}, py[4] = {};  // the body's corners
};
Stroke MakeStroke(double x0, double y0, double x1, double y1, double half, bool round);

// A figure, the band between outer and inner painted with the pen and the
// inside with the fill, or a line painted with the pen; from its own origin.
struct Outline {
  bool line = false;
  RoundedBox outer, inner;  // figure
  bool outlined = false;    // figure: inner is a box of its own, else it is outer
  Stroke stroke;            // line
  bool filled = false;      // the inside is painted, else it keeps what was there
  int left = 0, top = 0, right = 0, bottom = 0;  // every pixel it may touch
};

// One row's cover: the span [a, b) on each sub-row (a >= b: none) and the
// pixels touched by any and covered by all of them.
struct RowCover {
  double a[kSubRows];
  double b[kSubRows];
  int anyLo, anyHi;
  int fullLo, fullHi;
};
// The outer and inner cover of row y (a line's inner cover is empty).
void CoverRow(const Outline& o, int y, RowCover* outer, RowCover* inner);

// A pixel's outer and inner coverage in 256ths (inner <= outer).
struct Weights {
  uint32_t outer, inner;
};
Weights PixelWeights(const Outline& o, const RowCover& outer, const RowCover& inner, int x);

// A run of pixels of a row that are all alike: all kept, all fill, all pen,
// or edge pixels blended one by one with their own weights.
enum class PieceKind : uint8_t { Keep, Fill, Pen, Blend };
struct Piece {
  int from, to;
  PieceKind kind;
};
struct RowPieces {
  Piece pieces[7];
  int count = 0;
};
// The pieces of a row's pixels in [lo, hi). The kind of a pixel's piece
// depends on the covers only, so a piece cut short by lo or hi keeps it.
RowPieces SplitRow(const RowCover& outer, const RowCover& inner, bool filled, int lo, int hi);

}  // namespace w32::gdi
