// Kept glyphs: strings of figures (the running times, dates, counts) drawn
// from glyph masks kept per face, where shaping would have put them.
//
// Implements: a face's table of its figures and separators, made once by
// shaping a string in which every pair of them stands side by side, and
// used only when each character became one glyph of one advance in every
// place, with no offsets, in one left-to-right run: then any string of them
// shapes to those glyphs side by side (tabular figures make the advances
// one), and it needs no shaping. Each glyph's mask is rasterised once per
// sub-pixel position by the renderer that draws layouts; a line's mask is
// the saturated sum of its glyphs' masks, which is what the renderer makes
// of one run, cut to the box a layout's mask has (its ink and a pixel).
// Limits: only 0-9, ':' and '.'; one line; no underline or strike-out.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/linux/gdi32/gdi_text_internal.h"

namespace w32::gdi {

constexpr int kFigureCount = 12;

// One glyph's coverage with its origin at a fraction of a pixel.
struct KeptMask {
  int glyph = 0;  // in the table
  int phase = 0;  // the origin's fraction of a pixel, in Pango units
  int left = 0;   // the mask's corner from the origin's whole pixel
  int top = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> data;
};

struct KeptGlyphs {
  bool usable = false;
  PangoFont* font = nullptr;  // the font the run was shaped in
  int height = 0;             // the line's logical height, in pixels
  int baseline = 0;           // from the line's top, in Pango units
  PangoGlyph glyphs[kFigureCount]{};
  int advances[kFigureCount]{};         // in Pango units
  PangoRectangle inks[kFigureCount]{};  // from the glyph's origin, in Pango units
  std::vector<KeptMask> masks;
  ~KeptGlyphs() {
    if (font) g_object_unref(font);
  }
};

namespace {

constexpr WCHAR kFigures[kFigureCount + 1] = L"0123456789:.";

int FigureOf(WCHAR c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c == L':') return 10;
  if (c == L'.') return 11;
  return -1;
}

// Every ordered pair of figures side by side, so that any kerning or
// substitution between two of them shows.
std::vector<WCHAR> Probe() {
  std::vector<WCHAR> text;
  for (WCHAR a : std::wstring_view(kFigures, kFigureCount)) {
    for (WCHAR b : std::wstring_view(kFigures, kFigureCount)) {
      text.push_back(a);
      text.push_back(b);
    }
  }
  return text;
}

// Reads the probe's one run into the table; false when shaping did anything
// but put each figure's one glyph after the other.
bool ReadRun(PangoLayout* layout, const std::vector<WCHAR>& probe, KeptGlyphs& t) {
  if (pango_layout_get_line_count(layout) != 1) return false;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line->runs || line->runs->next) return false;
  auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
  PangoGlyphString* glyphs = run->glyphs;
  if (run->item->analysis.level % 2 || size_t(glyphs->num_glyphs) != probe.size()) return false;
  bool seen[kFigureCount]{};
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    const PangoGlyphInfo& g = glyphs->glyphs[i];
    const int k = FigureOf(probe[size_t(i)]);
    if (glyphs->log_clusters[i] != i || (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ||
        g.geometry.x_offset != 0 || g.geometry.y_offset != 0) {
      return false;
    }
    if (seen[k] && (t.glyphs[k] != g.glyph || t.advances[k] != g.geometry.width)) return false;
    seen[k] = true;
    t.glyphs[k] = g.glyph;
    t.advances[k] = g.geometry.width;
  }
  PangoRectangle logical;
  pango_layout_line_get_extents(line, nullptr, &logical);
  if (logical.x != 0) return false;
  t.font = PANGO_FONT(g_object_ref(run->item->analysis.font));
  for (int k = 0; k < kFigureCount; ++k) {
    pango_font_get_glyph_extents(t.font, t.glyphs[k], &t.inks[k], nullptr);
  }
  PangoRectangle whole;
  pango_layout_get_extents(layout, nullptr, &whole);
  t.height = PANGO_PIXELS_CEIL(whole.height);
  t.baseline = pango_layout_get_baseline(layout);
  return t.baseline >= 0;
}

const KeptGlyphs& TableOf(const FontFace& face) {
  if (face.kept) return *face.kept;
  face.kept = std::make_shared<KeptGlyphs>();
  const std::vector<WCHAR> probe = Probe();
  PangoLayout* layout = ShapeText(face, DT_SINGLELINE | DT_NOPREFIX, 0, probe.data(), probe.size());
  face.kept->usable = ReadRun(layout, probe, *face.kept);
  g_object_unref(layout);
  return *face.kept;
}

const KeptMask& MaskOf(const FontFace& face, int k, int phase);

// Every figure's mask at a whole pixel, made with the table: a running
// time then makes no mask as new figures come up (glyphs on whole pixels
// are all a face with hinted metrics draws).
void RasteriseFigures(const FontFace& face) {
  for (int k = 0; k < kFigureCount; ++k) MaskOf(face, k, 0);
}

int Floor(int units) { return PANGO_PIXELS_FLOOR(units); }
int Ceil(int units) { return PANGO_PIXELS_CEIL(units); }
int Phase(int units) { return units - Floor(units) * PANGO_SCALE; }

// The glyph drawn alone with its origin at that fraction of a pixel, by the
// call that draws a layout's runs, on a surface with room round its ink.
KeptMask Rasterise(const KeptGlyphs& t, int k, int phase) {
  constexpr int kMargin = 3;  // a layout's mask reaches a pixel past the ink
  const int yPhase = Phase(t.baseline);
  const PangoRectangle& ink = t.inks[k];
  const int x0 = Floor(phase + ink.x) - kMargin, y0 = Floor(yPhase + ink.y) - kMargin;
  const int x1 = Ceil(phase + ink.x + ink.width) + kMargin;
  const int y1 = Ceil(yPhase + ink.y + ink.height) + kMargin;
  KeptMask m;
  m.glyph = k;
  m.phase = phase;
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
  cairo_t* cr = cairo_create(scratch);
  cairo_move_to(cr, -x0, -y0);
  PangoGlyphInfo info{};
  info.glyph = t.glyphs[k];
  info.geometry.x_offset = phase;
  info.geometry.y_offset = yPhase;
  int cluster = 0;
  PangoGlyphString one{};
  one.num_glyphs = 1;
  one.glyphs = &info;
  one.log_clusters = &cluster;
  pango_cairo_show_glyph_string(cr, t.font, &one);
  cairo_destroy(cr);
  cairo_surface_flush(scratch);
  // Kept only where it covers anything, so its box is its ink.
  const unsigned char* data = cairo_image_surface_get_data(scratch);
  const int stride = cairo_image_surface_get_stride(scratch);
  RECT used{0, 0, 0, 0};
  for (int y = 0; y < y1 - y0; ++y) {
    for (int x = 0; x < x1 - x0; ++x) {
      if (data[y * stride + x]) used = Union(used, {x, y, x + 1, y + 1});
    }
  }
  m.left = x0 + used.left;
  m.top = y0 + used.top;
  m.width = used.right - used.left;
  m.height = used.bottom - used.top;
  m.data.resize(size_t(m.width) * size_t(m.height));
  for (int y = 0; y < m.height; ++y) {
    std::memcpy(m.data.data() + size_t(y) * size_t(m.width),
                data + (used.top + y) * stride + used.left, size_t(m.width));
  }
  cairo_surface_destroy(scratch);
  return m;
}

const KeptMask& MaskOf(const FontFace& face, int k, int phase) {
  KeptGlyphs& t = *face.kept;
  for (const KeptMask& m : t.masks) {
    if (m.glyph == k && m.phase == phase) return m;
  }
  t.masks.push_back(Rasterise(t, k, phase));
  return t.masks.back();
}

// Where glyph i's mask lands, in pixels from the line's origin.
RECT GlyphBox(const FontFace& face, const GlyphLine& line, size_t i) {
  const KeptMask& m = MaskOf(face, line.glyph[i], Phase(line.x[i]));
  const int x = Floor(line.x[i]) + m.left, y = Floor(face.kept->baseline) + m.top;
  return {x, y, x + m.width, y + m.height};
}

RECT Moved(RECT r, POINT by) {
  return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

bool Inside(const RECT& r, const RECT& box) { return SameRect(Intersect(r, box), r); }

}  // namespace

bool KeptLine(const FontFace& face, UINT format, const WCHAR* text, size_t length,
              GlyphLine* line) {
  if (length == 0 || length > kMaxKeptLength || face.underline || face.strikeOut) return false;
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) return false;
  for (size_t i = 0; i < length; ++i) {
    const int k = FigureOf(text[i]);
    if (k < 0) return false;
    line->glyph[i] = uint8_t(k);
  }
  if (!face.kept && TableOf(face).usable) RasteriseFigures(face);
  const KeptGlyphs& t = *face.kept;
  if (!t.usable) return false;
  // The ink as Pango sums it: glyphs without ink add nothing.
  PangoRectangle ink{0, 0, 0, 0};
  int x = 0;
  for (size_t i = 0; i < length; ++i) {
    const int k = line->glyph[i];
    line->x[i] = x;
    PangoRectangle g = t.inks[k];
    g.x += x;
    g.y += t.baseline;
    x += t.advances[k];
    if (g.width == 0 || g.height == 0) continue;
    if (ink.width == 0 || ink.height == 0) {
      ink = g;
      continue;
    }
    const int right = std::max(ink.x + ink.width, g.x + g.width);
    const int bottom = std::max(ink.y + ink.height, g.y + g.height);
    ink.x = std::min(ink.x, g.x);
    ink.y = std::min(ink.y, g.y);
    ink.width = right - ink.x;
    ink.height = bottom - ink.y;
  }
  line->count = length;
  line->width = Ceil(x);
  line->height = t.height;
  pango_extents_to_pixels(&ink, nullptr);
  line->ink = {ink.x - 1, ink.y - 1, ink.x - 1 + std::max(ink.width + 2, 1),
               ink.y - 1 + std::max(ink.height + 2, 1)};
  return true;
}

InkMask KeptLineMask(const FontFace& face, const GlyphLine& line, RECT area) {
  static std::vector<unsigned char>* buffer = new std::vector<unsigned char>;
  InkMask mask;
  mask.width = line.ink.right - line.ink.left;
  mask.height = line.ink.bottom - line.ink.top;
  mask.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask.width);
  area = Intersect(area, {0, 0, mask.width, mask.height});
  const size_t bytes = size_t(mask.stride) * size_t(mask.height);
  if (buffer->size() < bytes) buffer->resize(bytes);
  mask.data = buffer->data();
  if (Empty(area)) return mask;
  for (LONG y = area.top; y < area.bottom; ++y) {
    std::memset(mask.data + size_t(y) * size_t(mask.stride) + area.left, 0,
                size_t(area.right - area.left));
  }
  for (size_t i = 0; i < line.count; ++i) {
    const KeptMask& m = MaskOf(face, line.glyph[i], Phase(line.x[i]));
    const RECT at = Moved(GlyphBox(face, line, i), {-line.ink.left, -line.ink.top});
    const RECT cut = Intersect(at, area);
    for (LONG y = cut.top; y < cut.bottom; ++y) {
      const unsigned char* in = m.data.data() + size_t(y - at.top) * size_t(m.width) - at.left;
      unsigned char* out = mask.data + size_t(y) * size_t(mask.stride);
      for (LONG x = cut.left; x < cut.right; ++x) {
        out[x] = uint8_t(std::min(255, out[x] + in[x]));
      }
    }
  }
  return mask;
}

RECT KeptLineDifference(const FontFace& face, const GlyphLine& a, POINT atA, RECT boxA,
                        const GlyphLine& b, POINT atB, RECT boxB) {
  RECT changed{0, 0, 0, 0};
  const bool sameBoxes = SameRect(boxA, boxB);
  for (size_t i = 0; i < std::max(a.count, b.count); ++i) {
    const bool inA = i < a.count, inB = i < b.count;
    const RECT ra = inA ? Moved(GlyphBox(face, a, i), atA) : RECT{};
    const RECT rb = inB ? Moved(GlyphBox(face, b, i), atB) : RECT{};
    const bool same = inA && inB && a.glyph[i] == b.glyph[i] && SameRect(ra, rb) &&
                      Phase(a.x[i]) == Phase(b.x[i]);
    if (same) {
      // The same glyph in the same place: only where one box cuts it.
      if (!sameBoxes && !(Inside(ra, boxA) && Inside(ra, boxB))) {
        changed = Union(changed, Intersect(ra, Union(boxA, boxB)));
      }
      continue;
    }
    changed = Union(changed, Union(Intersect(ra, boxA), Intersect(rb, boxB)));
  }
  return changed;
}

}  // namespace w32::gdi
