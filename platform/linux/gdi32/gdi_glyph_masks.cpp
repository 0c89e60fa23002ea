// Glyph masks: a layout's glyphs rasterised once as an A8 mask, a changed
// label's mask patched from its neighbour's, and the comparison of two
// labels' masks where they land.
//
// Implements: RenderInk; a mask made from the mask of a layout with the same
// runs and the same glyphs at the same places but a few, equal to the one a
// whole rasterisation makes; TextInkDiff and RowDifference, which find the
// box of the pixels whose coverage differs between two texts (two strings
// of kept glyphs are compared glyph by glyph instead, with no mask).
// Limits: only one-line layouts without drawn decorations are patched, and
// only when at most half their glyphs differ; the others are rasterised whole.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/gdi32/gdi_text_internal.h"

namespace w32::gdi {

// ---- Whole masks ----------------------------------------------------------------------------
// Rasterises the glyphs once; each draw is then one mask composite.
void RenderInk(CachedLayout& shaped) {
  shaped.ink = cairo_image_surface_create(CAIRO_FORMAT_A8, shaped.inkWidth, shaped.inkHeight);
  cairo_t* cr = cairo_create(shaped.ink);
  cairo_move_to(cr, -shaped.inkX, -shaped.inkY);
  pango_cairo_show_layout(cr, shaped.layout);
  cairo_destroy(cr);
  cairo_surface_flush(shaped.ink);
  KeepInk(shaped);
}

namespace {

// ---- Masks from a neighbour ------------------------------------------------------------
// A clock's label changes a glyph or two a second ("20:11:56", "20:11:57"),
// and rasterising all of it again is most of a paint. The renderer
// composites each run of a line (a stretch of one font and one script) in
// one call, where the coverage of glyphs that overlap adds up, and run after
// run over what is there. So when two one-line layouts have the same runs
// and place the same glyphs at the same places except a few, every pixel
// away from those few is made by the same glyphs, in the same calls, in the
// same order: the new mask is the old one there. Only the box round the
// differing glyphs is drawn anew, by the very call that rasterises a whole
// label, onto a mask of the box's size.
struct PlacedGlyph {
  PangoFont* font;
  PangoGlyph glyph;
  int x, y;  // origin in Pango units, from the layout's
  bool operator==(const PlacedGlyph&) const = default;
};

// The glyphs as the renderer places them and how many each run holds, in
// the renderer's order; false for what this does not cover (several lines,
// drawn decorations).
bool PlacedGlyphs(PangoLayout* layout, std::vector<PlacedGlyph>& out, std::vector<int>& runs) {
  out.clear();
  runs.clear();
  if (pango_layout_get_line_count(layout) != 1) return false;
  if (PangoAttrList* attrs = pango_layout_get_attributes(layout)) {
    PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
    bool decorated = false;
    do {
      decorated = decorated || pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE) ||
                  pango_attr_iterator_get(it, PANGO_ATTR_STRIKETHROUGH);
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    if (decorated) return false;
  }
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoGlyphItem* run = pango_layout_iter_get_run_readonly(iter);
    if (!run) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(iter, nullptr, &logical);
    const int baseline = pango_layout_iter_get_baseline(iter);
    int x = logical.x;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& g = run->glyphs->glyphs[i];
      out.push_back({run->item->analysis.font, g.glyph, x + g.geometry.x_offset,
                     baseline + g.geometry.y_offset});
      x += g.geometry.width;
    }
    runs.push_back(run->glyphs->num_glyphs);
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return true;
}

// The pixels a glyph may touch, in layout pixels, with room for rounding.
RECT GlyphBox(const PlacedGlyph& g) {
  constexpr int kMargin = 2;
  PangoRectangle ink;
  pango_font_get_glyph_extents(g.font, g.glyph, &ink, nullptr);
  return {LONG(PANGO_PIXELS_FLOOR(g.x + ink.x)) - kMargin,
          LONG(PANGO_PIXELS_FLOOR(g.y + ink.y)) - kMargin,
          LONG(PANGO_PIXELS_CEIL(g.x + ink.x + ink.width)) + kMargin,
          LONG(PANGO_PIXELS_CEIL(g.y + ink.y + ink.height)) + kMargin};
}

// Makes to's mask from from's; false when the layouts are not alike enough
// (then nothing is made).
bool PatchInk(const CachedLayout& from, CachedLayout& to) {
  if (!from.ink || to.ink) return false;
  std::vector<PlacedGlyph> a, b;
  std::vector<int> runsA, runsB;
  if (!PlacedGlyphs(from.layout, a, runsA) || !PlacedGlyphs(to.layout, b, runsB) ||
      runsA != runsB) {
    return false;
  }
  for (const PlacedGlyph& g : b) {  // the renderer draws these as boxes of its own
    if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
  }
  RECT patch{0, 0, 0, 0};
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (a[i].font != b[i].font || a[i].y != b[i].y) return false;
    patch = Union(Union(patch, GlyphBox(a[i])), GlyphBox(b[i]));
    ++differing;
  }
  if (differing * 2 > a.size()) return false;  // most of it is new: draw it whole
  // The old mask where both masks lie, in layout pixels; zero elsewhere.
  // Every byte is written once, so the buffer is not cleared first.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, to.inkWidth);
  auto* out = static_cast<unsigned char*>(std::malloc(size_t(stride) * size_t(to.inkHeight)));
  if (!out) return false;
  cairo_surface_t* ink =
      cairo_image_surface_create_for_data(out, CAIRO_FORMAT_A8, to.inkWidth, to.inkHeight, stride);
  static cairo_user_data_key_t owned;
  if (cairo_surface_status(ink) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(ink, &owned, out, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(ink);
    std::free(out);
    return false;
  }
  cairo_surface_flush(from.ink);
  const int fromStride = cairo_image_surface_get_stride(from.ink);
  const unsigned char* in = cairo_image_surface_get_data(from.ink);
  const int left = std::clamp(from.inkX, to.inkX, to.inkX + to.inkWidth);
  const int right = std::clamp(from.inkX + from.inkWidth, left, to.inkX + to.inkWidth);
  for (int y = to.inkY; y < to.inkY + to.inkHeight; ++y) {
    unsigned char* row = out + (y - to.inkY) * stride;
    if (y < from.inkY || y >= from.inkY + from.inkHeight) {
      std::memset(row, 0, size_t(stride));
      continue;
    }
    std::memset(row, 0, size_t(left - to.inkX));
    std::memcpy(row + (left - to.inkX), in + (y - from.inkY) * fromStride + (left - from.inkX),
                size_t(right - left));
    std::memset(row + (right - to.inkX), 0, size_t(stride - (right - to.inkX)));
  }
  // The box round the differing glyphs, drawn as RenderInk draws the whole
  // mask, moved by whole pixels so that the box is the surface.
  const RECT box = Intersect(
      {patch.left - to.inkX, patch.top - to.inkY, patch.right - to.inkX, patch.bottom - to.inkY},
      {0, 0, to.inkWidth, to.inkHeight});
  if (!Empty(box)) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(part);
    cairo_move_to(cr, -to.inkX - box.left, -to.inkY - box.top);
    pango_cairo_show_layout(cr, to.layout);
    cairo_destroy(cr);
    cairo_surface_flush(part);
    const unsigned char* drawn = cairo_image_surface_get_data(part);
    const int partStride = cairo_image_surface_get_stride(part);
    for (int y = 0; y < h; ++y) {
      std::memcpy(out + (box.top + y) * stride + box.left, drawn + y * partStride, size_t(w));
    }
    cairo_surface_destroy(part);
  }
  cairo_surface_mark_dirty(ink);
  cairo_surface_flush(ink);
  to.ink = ink;
  KeepInk(to);
  return true;
}

}  // namespace

// ---- Comparing two masks where they land ------------------------------------------------
namespace {

// The index of the first of n bytes where a and b differ, n when none does;
// a null row reads as zeros.
int64_t FirstMismatch(const unsigned char* a, const unsigned char* b, int64_t n) {
  if (!a && !b) return n;
  if (a && b && std::memcmp(a, b, size_t(n)) == 0) return n;  // most rows: one quick look
  int64_t i = 0;
  uint64_t x = 0, y = 0;
  for (; i + 8 <= n; i += 8) {
    if (a) std::memcpy(&x, a + i, 8);
    if (b) std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    if ((a ? a[i] : 0) != (b ? b[i] : 0)) return i;
  }
  return n;
}

// The count of bytes after the last place where a and b differ, n when none does.
int64_t LastMismatchFromEnd(const unsigned char* a, const unsigned char* b, int64_t n) {
  if (!a && !b) return n;
  int64_t i = 0;  // bytes known alike at the end
  uint64_t x = 0, y = 0;
  for (; i + 8 <= n; i += 8) {
    if (a) std::memcpy(&x, a + n - i - 8, 8);
    if (b) std::memcpy(&y, b + n - i - 8, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    if ((a ? a[n - i - 1] : 0) != (b ? b[n - i - 1] : 0)) return i;
  }
  return n;
}

// Where the stretch of columns from x on ends within [x, hi): over a stretch
// each row lies wholly inside or wholly outside its mask. StretchStart is the
// same, going left from x down to lo.
int64_t StretchEnd(const InkRow& a, const InkRow& b, int64_t x, int64_t hi) {
  int64_t end = hi;
  for (int64_t edge : {a.x0, a.x0 + a.width, b.x0, b.x0 + b.width}) {
    if (edge > x && edge < end) end = edge;
  }
  return end;
}

int64_t StretchStart(const InkRow& a, const InkRow& b, int64_t lo, int64_t x) {
  int64_t start = lo;
  for (int64_t edge : {a.x0, a.x0 + a.width, b.x0, b.x0 + b.width}) {
    if (edge < x && edge > start) start = edge;
  }
  return start;
}

const unsigned char* At(const InkRow& r, int64_t x) {
  return r.width && x >= r.x0 && x < r.x0 + r.width ? r.data + (x - r.x0) : nullptr;
}

}  // namespace

// The rows are compared where they lie, stretch by stretch, with no copy:
// a running time's label is compared over its whole width every frame.
bool RowDifference(const InkRow& a, const InkRow& b, int64_t lo, int64_t hi, int64_t* first,
                   int64_t* last) {
  int64_t left = hi;
  for (int64_t x = lo; x < hi;) {
    const int64_t end = StretchEnd(a, b, x, hi);
    const int64_t at = FirstMismatch(At(a, x), At(b, x), end - x);
    if (at < end - x) {
      left = x + at;
      break;
    }
    x = end;
  }
  if (left == hi) return false;
  int64_t right = left + 1;
  for (int64_t x = hi; x > left;) {
    const int64_t start = std::max(StretchStart(a, b, left, x), left);
    const int64_t after = LastMismatchFromEnd(At(a, start), At(b, start), x - start);
    if (after < x - start) {
      right = x - after;
      break;
    }
    x = start;
  }
  *first = left;
  *last = right;
  return true;
}

namespace {

// A text's glyph mask where it lands: alpha at (x, y), 0 outside.
struct PlacedInk {
  cairo_surface_t* mask = nullptr;       // a reference of our own
  const CachedLayout* layout = nullptr;  // good until the next layout is made
  int64_t x0 = 0, y0 = 0;
  int width = 0, height = 0, stride = 0;
  const unsigned char* data = nullptr;
  // The mask's row at picture row y; empty where the mask has none.
  InkRow Row(int64_t y) const {
    y -= y0;
    if (y < 0 || y >= height) return {};
    return {data + y * stride, x0, width};
  }
};

// neighbour: a layout whose mask the new one may be made from.
PlacedInk PlaceInk(const Entry& e, const WCHAR* text, const CachedLayout* neighbour = nullptr) {
  CachedLayout& shaped = *EntryLayout(e, text);
  if (!shaped.ink && !(neighbour && &shaped != neighbour && PatchInk(*neighbour, shaped))) {
    RenderInk(shaped);
  }
  const POINT at = Place(e.rect, e.format, shaped.width, shaped.height);
  PlacedInk p;
  p.mask = cairo_surface_reference(shaped.ink);
  p.layout = &shaped;
  p.x0 = int64_t{at.x} + shaped.inkX;
  p.y0 = int64_t{at.y} + shaped.inkY;
  p.width = cairo_image_surface_get_width(p.mask);
  p.height = cairo_image_surface_get_height(p.mask);
  p.stride = cairo_image_surface_get_stride(p.mask);
  p.data = cairo_image_surface_get_data(p.mask);
  return p;
}

}  // namespace

bool TextInkDiff(const Entry& a, const WCHAR* textA, const Entry& b, const WCHAR* textB,
                 RECT* changed) {
  if (a.op != Op::Text || b.op != Op::Text || !SameRect(a.rect, b.rect) || a.format != b.format ||
      a.face != b.face || a.textColor != b.textColor || a.bkMode != TRANSPARENT ||
      b.bkMode != TRANSPARENT) {
    return false;
  }
  if (KeptTextDifference(a, textA, b, textB, changed)) return true;
  const PlacedInk inkA = PlaceInk(a, textA);
  const PlacedInk inkB = PlaceInk(b, textB, inkA.layout);
  const RECT area{std::min(a.box.left, b.box.left), std::min(a.box.top, b.box.top),
                  std::max(a.box.right, b.box.right), std::max(a.box.bottom, b.box.bottom)};
  RECT found{0, 0, 0, 0};
  for (LONG y = area.top; y < area.bottom; ++y) {
    const InkRow rowA = inkA.Row(y), rowB = inkB.Row(y);
    if (!rowA.width && !rowB.width) continue;
    int64_t left = 0, right = 0;
    if (!RowDifference(rowA, rowB, area.left, area.right, &left, &right)) continue;
    found = Union(found, {LONG(left), y, LONG(right), y + 1});
  }
  cairo_surface_destroy(inkA.mask);
  cairo_surface_destroy(inkB.mask);
  *changed = found;  // empty when every pixel is drawn alike
  return true;
}

}  // namespace w32::gdi
