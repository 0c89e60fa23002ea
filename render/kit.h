// The drawing kit: palette, font cache, primitives and the bounded formatter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "render/hit_regions.h"
#include "render/page_action.h"

// ---- Palette (0x00BBGGRR) -------------------------------------------------------
constexpr COLORREF ColorAppBackground = 0x191310;
constexpr COLORREF ColorSidebar = 0x201915;
constexpr COLORREF ColorCard = 0x2B221D;
constexpr COLORREF ColorPanel = 0x382D27;
constexpr COLORREF ColorBorder = 0x493D36;
constexpr COLORREF ColorAccent = 0x2B76D0;
constexpr COLORREF ColorAccentBright = 0x46A6FF;
constexpr COLORREF ColorTextPrimary = 0xF9F6F4;
constexpr COLORREF ColorTextMuted = 0xB6A89E;
constexpr COLORREF ColorStatusGreen = 0x96C673;

// ---- DrawLabel formats -------------------------------------------------------------
constexpr UINT TextLeft = DT_SINGLELINE | DT_VCENTER;                  // 36
constexpr UINT TextCentered = DT_SINGLELINE | DT_VCENTER | DT_CENTER;  // 37
constexpr UINT TextRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;      // 38

// ---- Font cache -----------------------------------------------------------------------
struct FontCacheEntry {
  int32_t size;    // character height in pixels (created with height -size)
  int32_t weight;  // 400, 600 or 700
  HFONT font;
};
using FontCache = std::vector<FontCacheEntry>;

// What the kit keeps between calls, for the life of the process.
struct RenderState {
  HitRegionList hitRegions;  // regions of the last completed paint
  FontCache fonts;           // one font per (size, weight), until WM_DESTROY
};

extern RenderState gRender;

// The cached "Segoe UI" font of this size and weight, created on first use.
HFONT GetFont(int32_t size, int32_t weight);
// Deletes every cached font, first to last, and empties the cache.
void ClearFontCache();

// ---- Primitives ------------------------------------------------------------------------
void FillRoundPanel(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int32_t corner);
void DrawLabel(HDC dc, const WCHAR* text, const RECT& rect, int32_t size, int32_t weight,
               COLORREF color, UINT format);
void FillCircle(HDC dc, int32_t cx, int32_t cy, int32_t radius, COLORREF color);
void DrawButton(HDC dc, const RECT& rect, const WCHAR* text, Action action, int32_t argument,
                bool selected);
// A solid fill of rect, right and bottom excluded.
void FillSolid(HDC dc, const RECT& rect, COLORREF color);
// A one-pixel line from (x0, y0) to (x1, y1), end point not drawn.
void DrawRule(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF color);
// A solid line of the given width with its own pen, made and deleted in the call.
void DrawLine(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
              COLORREF color);
// Brushes and pens the primitives have made and not yet deleted (0 between calls);
// the paint checks it in debug builds.
int KitObjectsAlive();

// ---- Bounded formatting -------------------------------------------------------------------
// swprintf_s semantics: always null-terminated within the buffer.
void FormatText(WCHAR* buffer, size_t size, const WCHAR* format, ...);
template <size_t N, typename... Args>
void FormatText(WCHAR (&buffer)[N], const WCHAR* format, Args... args) {
  FormatText(static_cast<WCHAR*>(buffer), N, format, args...);
}
