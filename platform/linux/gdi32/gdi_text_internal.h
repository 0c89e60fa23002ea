// What the four text files share: the shaped layouts and their glyph
// masks. gdi_fonts.cpp makes the faces and the Pango context, gdi_layouts.cpp
// shapes and keeps the layouts, gdi_glyph_masks.cpp rasterises, patches and
// compares their masks, and gdi_text.cpp places and draws them (DrawTextW).
// Private to those files.
//
// Implements: the layout record and the calls between the text files.
// Limits: one thread; a layout reference is good until the next layout is
// made.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <string>

#include "platform/linux/gdi32/gdi_internal.h"

namespace w32::gdi {

constexpr int kMaxEm = 2048;  // the largest font size, in pixels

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
};

// The text shaped in that face and format: from the cache, else shaped and
// kept (the least recently used go when it is full).
CachedLayout& Layout(const FontFace& font, UINT format, int wrapWidth, const WCHAR* text,
                     size_t length);
// Counts a new mask against the budget: the least recently used entries go,
// never the one drawn now.
void KeepInk(CachedLayout& shaped);
// Drops every layout of a face, kept or cold.
void ForgetLayoutsOf(uint64_t faceId);

// ---- Glyph masks (gdi_glyph_masks.cpp) -------------------------------------------------------
// Rasterises the glyphs once; each draw is then one mask composite.
void RenderInk(CachedLayout& shaped);

// ---- Placing (gdi_text.cpp) ---------------------------------------------------------------------
// Where a layout of that size lands in the rectangle.
POINT Place(const RECT& r, UINT format, int width, int height);
// The width a DT_WORDBREAK text wraps at.
int WrapWidth(const RECT& r);

}  // namespace w32::gdi
