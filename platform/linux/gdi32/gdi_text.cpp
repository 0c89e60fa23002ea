// DrawTextW: a text's layout placed in its rectangle and its glyph mask
// composited in the text colour.
//
// Implements: DrawTextW with DT_SINGLELINE, DT_VCENTER, DT_BOTTOM,
// DT_CENTER, DT_RIGHT, DT_NOCLIP, DT_CALCRECT and DT_WORDBREAK (the layout
// and prefixes: gdi_layouts.cpp); clipped to the rectangle, no ellipsis; an
// OPAQUE background fills the text's box white; recorded like every drawing
// call, with the box its pixels may fall in. A string of figures is placed
// and drawn from its face's kept glyphs (gdi_kept_glyphs.cpp) instead of a
// layout, and two of them are compared glyph by glyph; the entry keeps what
// it is drawn with, so comparing and replaying it look nothing up.
// Limits: no SetBkColor, so an opaque background is always white;
// rectangles beyond 2^22 pixels from the origin draw nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/linux/gdi32/gdi_text_internal.h"

namespace w32::gdi {

// ---- Placing -------------------------------------------------------------------------------
POINT Place(const RECT& r, UINT format, int width, int height) {
  POINT at{r.left, r.top};
  if (format & DT_CENTER)
    at.x = r.left + (r.right - r.left - width) / 2;
  else if (format & DT_RIGHT)
    at.x = r.right - width;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      at.y = r.top + (r.bottom - r.top - height) / 2;
    else if (format & DT_BOTTOM)
      at.y = r.bottom - height;
  }
  return at;
}

int WrapWidth(const RECT& r) { return std::max(0, r.right - r.left); }

namespace {

// ---- Compositing ---------------------------------------------------------------------------
// over * alpha + under * (255 - alpha), red and blue in one multiply.
uint32_t Mix(uint32_t under, uint32_t over, uint32_t alpha) {
  uint32_t rb = (over & 0xFF00FF) * alpha + (under & 0xFF00FF) * (255 - alpha) + 0x800080;
  uint32_t g = (over & 0xFF00) * alpha + (under & 0xFF00) * (255 - alpha) + 0x8000;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
  return 0xFF000000u | rb | g;
}

// Paints the mask in the text colour straight into an image surface, within
// the box; false when the surface is of another kind.
bool BlitInk(cairo_surface_t* s, const InkMask& ink, int64_t x0, int64_t y0, RECT box,
             COLORREF color) {
  if (!WritablePixels(s)) return false;
  int64_t left = std::max({x0, int64_t{box.left}, int64_t{0}});
  int64_t top = std::max({y0, int64_t{box.top}, int64_t{0}});
  int64_t right =
      std::min({x0 + ink.width, int64_t{box.right}, int64_t{cairo_image_surface_get_width(s)}});
  int64_t bottom =
      std::min({y0 + ink.height, int64_t{box.bottom}, int64_t{cairo_image_surface_get_height(s)}});
  if (left >= right || top >= bottom) return true;
  const PixelRows pixels = OpenPixels(s);
  uint32_t over = PixelOf(color);
  for (int64_t y = top; y < bottom; ++y) {
    const unsigned char* m = ink.data + (y - y0) * ink.stride;  // m[0] is at x0
    uint32_t* row = pixels.Row(y);
    for (int64_t x = left; x < right;) {
      int64_t end = std::min(x + 8, right);
      if (end - x == 8) {  // most of a text's box is empty, and a large glyph's middle full
        uint64_t eight;
        std::memcpy(&eight, m + (x - x0), 8);
        if (eight == 0) {
          x = end;
          continue;
        }
        if (eight == ~uint64_t{0}) {
          std::fill(row + x, row + end, over);
          x = end;
          continue;
        }
      }
      for (int64_t i = x; i < end; ++i) {
        unsigned a = m[i - x0];
        if (a == 255) {
          row[i] = over;
        } else if (a) {
          row[i] = Mix(row[i], over, a);
        }
      }
      x = end;
    }
  }
  cairo_surface_mark_dirty_rectangle(s, int(left), int(top), int(right - left), int(bottom - top));
  return true;
}

// What placing a text needs of its layout or its kept glyphs.
struct Extent {
  int width = 0, height = 0;  // logical
  RECT ink{};                 // the mask's box, from the origin
};

Extent ExtentOf(const CachedLayout& shaped) {
  return {
      shaped.width,
      shaped.height,
      {shaped.inkX, shaped.inkY, shaped.inkX + shaped.inkWidth, shaped.inkY + shaped.inkHeight}};
}

Extent ExtentOf(const GlyphLine& line) { return {line.width, line.height, line.ink}; }

// Where the text's pixels may fall: its ink, and its background when opaque.
RECT TextBox(const Extent& x, POINT at, int bkMode) {
  RECT box{at.x + x.ink.left, at.y + x.ink.top, at.x + x.ink.right, at.y + x.ink.bottom};
  if (bkMode == OPAQUE) box = Union(box, {at.x, at.y, at.x + x.width, at.y + x.height});
  return box;
}

constexpr LONG kFar = 1 << 23;

// What a text entry may change within clip.
RECT DrawnBox(const Entry& e, RECT clip) {
  return Intersect((e.format & DT_NOCLIP) ? RECT{-kFar, -kFar, kFar, kFar} : e.rect, clip);
}

void Render(cairo_surface_t* s, RECT clip, const Entry& e, const Extent& x, const InkMask& ink,
            POINT at) {
  const RECT box = DrawnBox(e, clip);
  if (e.bkMode == OPAQUE) {
    RECT back{at.x, at.y, at.x + x.width, at.y + x.height};
    if (!RasterBox(s, box, back, RGB(255, 255, 255))) {
      cairo_t* cr = ClippedCairo(s, box);
      SetSourceColor(cr, RGB(255, 255, 255));
      cairo_rectangle(cr, back.left, back.top, back.right - back.left, back.bottom - back.top);
      cairo_fill(cr);
      cairo_destroy(cr);
    }
  }
  int64_t x0 = int64_t{at.x} + x.ink.left, y0 = int64_t{at.y} + x.ink.top;
  if (BlitInk(s, ink, x0, y0, box, e.textColor)) return;
  if (Empty(box)) return;
  cairo_surface_t* mask = cairo_image_surface_create_for_data(ink.data, CAIRO_FORMAT_A8, ink.width,
                                                              ink.height, ink.stride);
  cairo_t* cr = ClippedCairo(s, box);
  SetSourceColor(cr, e.textColor);
  cairo_mask_surface(cr, mask, double(x0), double(y0));
  cairo_destroy(cr);
  cairo_surface_destroy(mask);
}

InkMask MaskOf(CachedLayout& shaped) {
  if (!shaped.ink) RenderInk(shaped);
  return {cairo_image_surface_get_data(shaped.ink), cairo_image_surface_get_width(shaped.ink),
          cairo_image_surface_get_height(shaped.ink), cairo_image_surface_get_stride(shaped.ink)};
}

bool Reasonable(const RECT& r) {
  const LONG limit = 1 << 22;
  return r.left >= -limit && r.right <= limit && r.top >= -limit && r.bottom <= limit;
}

// The entry's kept glyphs, unless it has none or a cold replay shapes all.
bool KeptLineOf(const Entry& e, const WCHAR* text, GlyphLine* line) {
  return e.keptFace && !TestHooks().coldCaches &&
         KeptLine(*e.keptFace, e.format, text, e.textLength, line);
}

}  // namespace

// ---- Recorded text -------------------------------------------------------------------------
RECT ScaleTextEntry(Entry& e, const WCHAR* text) {
  const FaceRef face = ScaledFace(e.face, e.scale);
  const RECT rect = DeviceRect(e.rect, e.scale);
  Extent x;
  GlyphLine line;
  if (e.keptFace && KeptLine(*face, e.format, text, e.textLength, &line)) {
    e.keptFace = face;
    e.layout.reset();
    x = ExtentOf(line);
  } else {
    e.keptFace.reset();
    LayoutRef logical = std::move(e.layout);
    // A wrapped text's width in device pixels depends on where its
    // rectangle lies, so the one found last is taken only for the same.
    const bool wraps = (e.format & DT_WORDBREAK) && !(e.format & DT_SINGLELINE);
    const int wrap = wraps ? WrapWidth(rect) : 0;
    if (logical && logical->scaled && logical->scaledBy == e.scale && logical->scaledWrap == wrap) {
      e.layout = logical->scaled;
    } else {
      e.layout = Layout(*face, e.format, wrap, text, e.textLength);
      if (logical && e.scale != 1) {
        logical->scaled = e.layout;
        logical->scaledBy = e.scale;
        logical->scaledWrap = wrap;
      }
    }
    x = ExtentOf(*e.layout);
  }
  RECT box = TextBox(x, Place(rect, e.format, x.width, x.height), e.bkMode);
  return (e.format & DT_NOCLIP) ? box : Intersect(box, rect);
}

void DrawTextEntry(cairo_surface_t* s, RECT clip, const Entry& e, const WCHAR* text) {
  GlyphLine line;
  if (KeptLineOf(e, text, &line)) {
    const Extent x = ExtentOf(line);
    const POINT at = Place(e.rect, e.format, x.width, x.height);
    // Only the part the clip lets through is made: a running time is
    // replayed where a glyph or two changed.
    const RECT box = DrawnBox(e, clip);
    const LONG x0 = at.x + x.ink.left, y0 = at.y + x.ink.top;
    const RECT area{box.left - x0, box.top - y0, box.right - x0, box.bottom - y0};
    Render(s, clip, e, x, KeptLineMask(*e.keptFace, line, area), at);
    return;
  }
  CachedLayout& shaped = *EntryLayout(e, text);
  const Extent x = ExtentOf(shaped);
  Render(s, clip, e, x, MaskOf(shaped), Place(e.rect, e.format, x.width, x.height));
}

bool KeptTextDifference(const Entry& a, const WCHAR* textA, const Entry& b, const WCHAR* textB,
                        RECT* changed) {
  GlyphLine la, lb;
  if (a.keptFace != b.keptFace || !KeptLineOf(a, textA, &la) || !KeptLineOf(b, textB, &lb)) {
    return false;
  }
  *changed = KeptLineDifference(*a.keptFace, la, Place(a.rect, a.format, la.width, la.height),
                                a.box, lb, Place(b.rect, b.format, lb.width, lb.height), b.box);
  return true;
}

}  // namespace w32::gdi

using namespace w32::gdi;

int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  Dc* d = LookupDc(dc);
  if (!d || !text || !rect || length < -1) return 0;
  size_t count = length == -1 ? wcslen(text) : size_t(length);
  const FaceRef& face = DcFontObject(*d).font.face;
  if (CallsReported()) {
    DrawCall call{DrawCall::What::Text, dc, *rect};
    call.text = text;
    call.length = count;
    call.format = format;
    ReportCall(call);
  }
  if (!Reasonable(*rect)) return 0;
  GlyphLine line;
  LayoutRef shaped;
  Extent x;
  if (KeptLine(*face, format, text, count, &line)) {
    x = ExtentOf(line);
  } else {
    shaped = Layout(*face, format, WrapWidth(*rect), text, count);
    x = ExtentOf(*shaped);
  }
  if (format & DT_CALCRECT) {
    rect->right = rect->left + x.width;
    rect->bottom = rect->top + x.height;
    return x.height;
  }
  POINT at = Place(*rect, format, x.width, x.height);
  bool visible = (format & DT_NOCLIP) || !Empty(*rect);
  if (visible) {
    Entry e;
    e.op = Op::Text;
    e.rect = *rect;
    e.format = format;
    e.textColor = d->textColor;
    e.bkMode = d->bkMode;
    e.face = face;
    if (shaped) {
      e.layout = std::move(shaped);
    } else {
      e.keptFace = face;
    }
    e.box = TextBox(x, at, d->bkMode);
    if (!(format & DT_NOCLIP)) e.box = Intersect(e.box, *rect);
    if (!Empty(e.box)) Submit(*d, std::move(e), text, count);
  }
  bool offset = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
  return offset ? at.y + x.height - rect->top : x.height;
}
