// DrawTextW: a text's layout placed in its rectangle and its glyph mask
// composited in the text colour.
//
// Implements: DrawTextW with DT_SINGLELINE, DT_VCENTER, DT_BOTTOM,
// DT_CENTER, DT_RIGHT, DT_NOCLIP, DT_CALCRECT and DT_WORDBREAK (the layout
// and prefixes: gdi_layouts.cpp); clipped to the rectangle, no ellipsis; an
// OPAQUE background fills the text's box white; recorded like every drawing
// call, with the box its pixels may fall in.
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
bool BlitInk(cairo_surface_t* s, const CachedLayout& shaped, int64_t x0, int64_t y0, RECT box,
             COLORREF color) {
  if (!WritablePixels(s)) return false;
  int maskWidth = cairo_image_surface_get_width(shaped.ink);
  int maskHeight = cairo_image_surface_get_height(shaped.ink);
  int64_t left = std::max({x0, int64_t{box.left}, int64_t{0}});
  int64_t top = std::max({y0, int64_t{box.top}, int64_t{0}});
  int64_t right =
      std::min({x0 + maskWidth, int64_t{box.right}, int64_t{cairo_image_surface_get_width(s)}});
  int64_t bottom =
      std::min({y0 + maskHeight, int64_t{box.bottom}, int64_t{cairo_image_surface_get_height(s)}});
  if (left >= right || top >= bottom) return true;
  const PixelRows pixels = OpenPixels(s);
  uint32_t over = PixelOf(color);
  const unsigned char* mask = cairo_image_surface_get_data(shaped.ink);
  int maskStride = cairo_image_surface_get_stride(shaped.ink);
  for (int64_t y = top; y < bottom; ++y) {
    const unsigned char* m = mask + (y - y0) * maskStride;  // m[0] is at x0
    uint32_t* row = pixels.Row(y);
    for (int64_t x = left; x < right;) {
      int64_t end = std::min(x + 8, right);
      if (end - x == 8) {  // most of a text's box is empty: skip it eight at a time
        uint64_t eight;
        std::memcpy(&eight, m + (x - x0), 8);
        if (eight == 0) {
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

// Where the text's pixels may fall: its ink, and its background when opaque.
RECT TextBox(const CachedLayout& shaped, POINT at, int bkMode) {
  RECT box{at.x + shaped.inkX, at.y + shaped.inkY, at.x + shaped.inkX + shaped.inkWidth,
           at.y + shaped.inkY + shaped.inkHeight};
  if (bkMode == OPAQUE) {
    box = {std::min(box.left, at.x), std::min(box.top, at.y),
           std::max(box.right, at.x + shaped.width), std::max(box.bottom, at.y + shaped.height)};
  }
  return box;
}

constexpr LONG kFar = 1 << 23;

void Render(cairo_surface_t* s, RECT clip, const Entry& e, CachedLayout& shaped, POINT at) {
  if (!shaped.ink) RenderInk(shaped);
  RECT box = (e.format & DT_NOCLIP) ? RECT{-kFar, -kFar, kFar, kFar} : e.rect;
  box = Intersect(box, clip);
  if (e.bkMode == OPAQUE) {
    RECT back{at.x, at.y, at.x + shaped.width, at.y + shaped.height};
    if (!RasterBox(s, box, back, RGB(255, 255, 255))) {
      cairo_t* cr = ClippedCairo(s, box);
      SetSourceColor(cr, RGB(255, 255, 255));
      cairo_rectangle(cr, back.left, back.top, back.right - back.left, back.bottom - back.top);
      cairo_fill(cr);
      cairo_destroy(cr);
    }
  }
  int64_t x0 = int64_t{at.x} + shaped.inkX, y0 = int64_t{at.y} + shaped.inkY;
  if (BlitInk(s, shaped, x0, y0, box, e.textColor)) return;
  if (Empty(box)) return;
  cairo_t* cr = ClippedCairo(s, box);
  SetSourceColor(cr, e.textColor);
  cairo_mask_surface(cr, shaped.ink, double(x0), double(y0));
  cairo_destroy(cr);
}

bool Reasonable(const RECT& r) {
  const LONG limit = 1 << 22;
  return r.left >= -limit && r.right <= limit && r.top >= -limit && r.bottom <= limit;
}

}  // namespace

// ---- Recorded text -------------------------------------------------------------------------
RECT TextEntryBox(const Entry& e, const WCHAR* text) {
  CachedLayout& shaped = Layout(*e.face, e.format, WrapWidth(e.rect), text, e.textLength);
  RECT box = TextBox(shaped, Place(e.rect, e.format, shaped.width, shaped.height), e.bkMode);
  return (e.format & DT_NOCLIP) ? box : Intersect(box, e.rect);
}

void DrawTextEntry(cairo_surface_t* s, RECT clip, const Entry& e, const WCHAR* text) {
  CachedLayout& shaped = Layout(*e.face, e.format, WrapWidth(e.rect), text, e.textLength);
  Render(s, clip, e, shaped, Place(e.rect, e.format, shaped.width, shaped.height));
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
  CachedLayout& shaped = Layout(*face, format, WrapWidth(*rect), text, count);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + shaped.width;
    rect->bottom = rect->top + shaped.height;
    return shaped.height;
  }
  POINT at = Place(*rect, format, shaped.width, shaped.height);
  const int height = shaped.height;
  bool visible = (format & DT_NOCLIP) || !Empty(*rect);
  if (visible) {
    Entry e;
    e.op = Op::Text;
    e.rect = *rect;
    e.format = format;
    e.textColor = d->textColor;
    e.bkMode = d->bkMode;
    e.face = face;
    e.box = TextBox(shaped, at, d->bkMode);
    if (!(format & DT_NOCLIP)) e.box = Intersect(e.box, *rect);
    if (!Empty(e.box)) Submit(*d, std::move(e), text, count);
  }
  bool offset = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
  return offset ? at.y + height - rect->top : height;
}
