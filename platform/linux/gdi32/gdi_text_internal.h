// What the text files share: the shaped layouts, their glyph masks and the
// kept glyphs of time strings. gdi_fonts.cpp makes the faces and the Pango
// context, gdi_layouts.cpp shapes and keeps the layouts, gdi_glyph_masks.cpp
// rasterises, patches and compares their masks, gdi_kept_glyphs.cpp draws
// strings of figures from glyph masks kept per face, and gdi_text.cpp places
// and draws them (DrawTextW). Private to those files.
//
// Implements: the layout record and the calls between the text files.
// Limits: one thread; a layout lives while the cache or an entry holds it.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/gdi32/gdi_internal.h"

namespace w32::gdi {

constexpr int kMaxEm = 2048;  // the largest font size, in pixels

struct CachedLayout;
using LayoutRef = std::shared_ptr<CachedLayout>;

// ---- Fonts (gdi_fonts.cpp) ------------------------------------------------------------------
// The one Pango context every layout is made in; waits for the fonts' warm-up.
PangoContext* Context();

// ---- Layouts (gdi_layouts.cpp) ----------------------------------------------------------------
struct CachedLayout {
  std::string key;
  PangoLayout* layout = nullptr;
  int width = 0;  // logical extent in pixels
  int height = 0;
  cairo_surface_t* ink = nullptr;  // the glyphs as an A8 mask, drawn on first use
  int inkX = 0;                    // where the mask sits, from the layout's origin
  int inkY = 0;
  int inkWidth = 1;  // the mask's size: the glyphs' ink and a pixel round it
  int inkHeight = 1;
  // The same text in the face at a window's scale, found once.
  std::shared_ptr<CachedLayout> scaled;
  double scaledBy = 0;
  int scaledWrap = 0;  // the device width it was shaped for
  ~CachedLayout();
};

// The text shaped in that face and format: from the cache, else shaped and
// kept (the least recently used go when it is full).
const LayoutRef& Layout(const FontFace& font, UINT format, int wrapWidth, const WCHAR* text,
                        size_t length);
// The layout a text entry keeps, else the cache's; a replay with cold caches
// always shapes afresh.
const LayoutRef& EntryLayout(const Entry& e, const WCHAR* text);
// A new layout of the text, not kept.
PangoLayout* ShapeText(const FontFace& font, UINT format, int wrapWidth, const WCHAR* text,
                       size_t length);
// Counts a new mask against the budget: the least recently used entries go,
// never the one drawn now.
void KeepInk(CachedLayout& shaped);
// Drops every layout of a face, kept or cold.
void ForgetLayoutsOf(uint64_t faceId);

// ---- Glyph masks (gdi_glyph_masks.cpp) -------------------------------------------------------
// Rasterises the glyphs once; each draw is then one mask composite.
void RenderInk(CachedLayout& shaped);

// ---- Kept glyphs (gdi_kept_glyphs.cpp) -----------------------------------------------------
constexpr size_t kMaxKeptLength = 40;  // characters of a string drawn from kept glyphs
// A string of figures as its layout would place them, in the face's kept
// glyphs: what shaping it would give, without shaping it.
struct GlyphLine {
  int width = 0;  // logical extent in pixels, as the layout's
  int height = 0;
  RECT ink{};  // the layout's ink and a pixel round it, from its origin
  size_t count = 0;
  uint8_t glyph[kMaxKeptLength];  // each character's glyph in the face's table
  int x[kMaxKeptLength];          // its origin, in Pango units from the layout's
};
// The text as the face's kept glyphs, when shaping would give exactly those
// glyphs side by side; false for any other text, format or face.
bool KeptLine(const FontFace& face, UINT format, const WCHAR* text, size_t length, GlyphLine* line);
// An A8 mask: a layout's, or a line's made from its glyphs.
struct InkMask {
  unsigned char* data = nullptr;
  int width = 0, height = 0, stride = 0;
};
// The line's mask over its ink box, byte for byte the one its layout would
// rasterise, made only within area (from the mask's corner): nothing else
// of it may be read. Good until the next line's mask is made.
InkMask KeptLineMask(const FontFace& face, const GlyphLine& line, RECT area);
// Two text entries as drawn, both from the same kept glyphs: *changed is the
// box where their pixels may differ. False when they are not both kept.
bool KeptTextDifference(const Entry& a, const WCHAR* textA, const Entry& b, const WCHAR* textB,
                        RECT* changed);
// The box of the pixels where the two lines, each within its own box, may
// differ: the glyphs that are not the same glyph at the same place.
RECT KeptLineDifference(const FontFace& face, const GlyphLine& a, POINT atA, RECT boxA,
                        const GlyphLine& b, POINT atB, RECT boxB);

// ---- Placing (gdi_text.cpp) ---------------------------------------------------------------------
// Where a layout of that size lands in the rectangle.
POINT Place(const RECT& r, UINT format, int width, int height);
// The width a DT_WORDBREAK text wraps at.
int WrapWidth(const RECT& r);

}  // namespace w32::gdi
