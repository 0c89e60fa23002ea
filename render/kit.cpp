/*
 * Wraps GDI in calls that each create, select, restore and delete their own brushes and pens,
 * while fonts are kept in gRender and reused. NewBrush, NewPen and Delete keep a running count, so
 * a missing Delete shows up as a nonzero KitObjectsAlive. DrawButton builds on the panel and label
 * primitives and also registers its rectangle for clicks.
 */
#include "render/kit.h"

#include <cstdarg>
#include <cwchar>

namespace {

// Brushes and pens made by the kit and not yet deleted; zero between calls.
int gKitObjectsAlive = 0;

HBRUSH NewBrush(COLORREF color) {
  ++gKitObjectsAlive;
  return CreateSolidBrush(color);
}

HPEN NewPen(int style, int width, COLORREF color) {
  ++gKitObjectsAlive;
  return CreatePen(style, width, color);
}

// Only for objects from NewBrush and NewPen; passing a cached font would push the count below
// zero.
void Delete(HGDIOBJ object) {
  --gKitObjectsAlive;
  DeleteObject(object);
}

}  // namespace

RenderState gRender;

int KitObjectsAlive() { return gKitObjectsAlive; }

// ---- Font cache -----------------------------------------------------------------------

HFONT GetFont(int32_t size, int32_t weight) {
  // A linear search on the exact pair: size 14 at weight 400 and at weight 600 are two entries.
  for (const FontCacheEntry& entry : gRender.fonts) {
    if (entry.size == size && entry.weight == weight) return entry.font;
  }
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the full cell height and give smaller letters.
  HFONT font =
      CreateFontW(-size, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
  gRender.fonts.push_back({size, weight, font});
  return font;
}

void ClearFontCache() {
  // Calls DeleteObject directly because fonts are not part of the brush and pen count. Handles
  // obtained from GetFont before this call are invalid afterwards.
  for (const FontCacheEntry& entry : gRender.fonts) DeleteObject(entry.font);
  gRender.fonts.clear();
}

// ---- Primitives ------------------------------------------------------------------------

void FillRoundPanel(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int32_t corner) {
  HBRUSH brush = NewBrush(fill);
  HPEN pen = NewPen(PS_SOLID, 1, border);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
  // The old objects go back first, so that neither the pen nor the brush is still selected when it
  // is deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  Delete(pen);
  Delete(brush);
}

void DrawLabel(HDC dc, const WCHAR* text, const RECT& rect, int32_t size, int32_t weight,
               COLORREF color, UINT format) {
  // Raised before the cache lookup, so sizes below 9 share the entry for 9.
  if (size < 9) size = 9;
  HGDIOBJ oldFont = SelectObject(dc, GetFont(size, weight));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  // DrawTextW takes a writable rectangle, so it gets a copy and the caller's stays unchanged.
  RECT box = rect;
  DrawTextW(dc, text, -1, &box, format | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

void FillCircle(HDC dc, int32_t cx, int32_t cy, int32_t radius, COLORREF color) {
  HBRUSH brush = NewBrush(color);
  // A null pen leaves out the outline, which would otherwise be drawn with whatever pen the DC
  // holds.
  HPEN pen = NewPen(PS_NULL, 0, 0);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  Delete(brush);
  Delete(pen);
}

void DrawButton(HDC dc, const RECT& rect, const WCHAR* text, Action action, int32_t argument,
                bool selected) {
  COLORREF fill = selected ? ColorAccent : ColorPanel;
  COLORREF outline = selected ? ColorAccent : ColorBorder;
  COLORREF label = selected ? ColorAppBackground : ColorTextPrimary;
  FillRoundPanel(dc, rect, fill, outline, 12);
  DrawLabel(dc, text, rect, 14, 600, label, TextCentered);
  RegisterRegion(rect, action, argument);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = NewBrush(color);
  FillRect(dc, &rect, brush);
  Delete(brush);
}

void DrawLine(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
              COLORREF color) {
  HPEN pen = NewPen(PS_SOLID, width, color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, oldPen);
  Delete(pen);
}

void DrawRule(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF color) {
  DrawLine(dc, x0, y0, x1, y1, 1, color);
}

// ---- Bounded formatting -------------------------------------------------------------------

void FormatText(WCHAR* buffer, size_t size, const WCHAR* format, ...) {
  // With size 0 there is no room even for a terminator, and size - 1 below would wrap round to a
  // huge index.
  if (size == 0) return;
  buffer[0] = 0;
  va_list args;
  va_start(args, format);
  // vswprintf reports truncation with -1 and does not promise a terminator then.
  vswprintf(buffer, size, format, args);
  va_end(args);
  buffer[size - 1] = 0;
}
