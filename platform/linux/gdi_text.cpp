// Fonts and text through Pango.
//
// Implements: the fonts behind CreateFontW (the face given, then Open Sans,
// at an absolute pixel size: height -n gives an em of n pixels, height n a
// line of about n pixels; weight 0 is 400; italic, underline, strike-out);
// DrawTextW with DT_SINGLELINE, DT_VCENTER, DT_BOTTOM, DT_CENTER, DT_RIGHT,
// DT_NOCLIP, DT_CALCRECT, DT_WORDBREAK and prefix processing ("&x" underlines
// x, "&&" is one ampersand) unless DT_NOPREFIX; clipped to the rectangle, no
// ellipsis; tabular figures; an OPAQUE background fills the text's box white.
// One Pango context is shared by all DCs; shaped layouts are kept in a small
// least-recently-used cache keyed by font, format and text.
// Limits: font sizes are capped at 2048 pixels; no SetBkColor, so an opaque
// background is always white; escapement, orientation, character set and
// quality are ignored (text is always greyscale-antialiased and horizontal).
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/linux/gdi_internal.h"

namespace w32::gdi {
namespace {

constexpr size_t kLayoutCacheSize = 512;
// Glyph masks kept at most: the labels of any one page need under 200 KB, and
// a running time makes a new large mask every frame.
constexpr size_t kInkBudget = size_t{1} << 19;
constexpr int kMaxEm = 2048;
constexpr UINT kShapeFlags = DT_SINGLELINE | DT_NOPREFIX | DT_WORDBREAK;

PangoContext* Context() {
  static PangoContext* context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    return c;
  }();
  return context;
}

// ---- Text conversion ------------------------------------------------------------------
void AppendUtf8(std::string& out, uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(const WCHAR* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) AppendUtf8(out, uint32_t(text[i]));
  return out;
}

// Prefix processing: "&&" is an ampersand, "&x" is an underlined x. Returns
// the byte range of the underlined character in *start, *end (empty if none).
std::string StripPrefixes(const WCHAR* text, size_t length, int* start, int* end) {
  std::string out;
  *start = *end = -1;
  for (size_t i = 0; i < length; ++i) {
    bool prefix = text[i] == L'&';
    if (prefix && ++i == length) break;
    if (prefix && text[i] != L'&' && *start < 0) *start = int(out.size());
    AppendUtf8(out, uint32_t(text[i]));
    if (prefix && *start >= 0 && *end < 0) *end = int(out.size());
  }
  return out;
}

// ---- Layout cache ----------------------------------------------------------------------
struct CachedLayout {
  std::string key;
  PangoLayout* layout = nullptr;
  int width = 0;      // logical extent in pixels
  int height = 0;
  cairo_surface_t* ink = nullptr;   // the glyphs as an A8 mask, drawn on first use
  int inkX = 0;       // where the mask sits, from the layout's origin
  int inkY = 0;
};

struct LayoutCache {
  std::list<CachedLayout> entries;   // most recently used first
  std::unordered_map<std::string, std::list<CachedLayout>::iterator> index;
  size_t inkBytes = 0;               // bytes of all the entries' masks
};

size_t InkBytes(cairo_surface_t* ink) {
  return size_t(cairo_image_surface_get_stride(ink)) * size_t(cairo_image_surface_get_height(ink));
}

LayoutCache& Cache() {
  static LayoutCache cache;
  return cache;
}

void Evict(std::list<CachedLayout>::iterator it) {
  g_object_unref(it->layout);
  if (it->ink) Cache().inkBytes -= InkBytes(it->ink);
  if (it->ink) cairo_surface_destroy(it->ink);
  Cache().index.erase(it->key);
  Cache().entries.erase(it);
}

std::string LayoutKey(const Font& font, UINT format, int wrapWidth, const WCHAR* text,
                      size_t length) {
  std::string key(reinterpret_cast<const char*>(&font.serial), sizeof font.serial);
  UINT flags = format & kShapeFlags;
  key.append(reinterpret_cast<const char*>(&flags), sizeof flags);
  key.append(reinterpret_cast<const char*>(&wrapWidth), sizeof wrapWidth);
  key.append(reinterpret_cast<const char*>(text), length * sizeof(WCHAR));
  return key;
}

PangoLayout* Shape(const Font& font, UINT format, int wrapWidth, const WCHAR* text,
                   size_t length) {
  PangoLayout* layout = pango_layout_new(Context());
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_single_paragraph_mode(layout, (format & DT_SINGLELINE) != 0);
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  int start = -1, end = -1;
  std::string utf8 = (format & DT_NOPREFIX) ? ToUtf8(text, length)
                                            : StripPrefixes(text, length, &start, &end);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
  if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  if (start >= 0) {
    PangoAttribute* mark = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    mark->start_index = guint(start);
    mark->end_index = guint(end);
    pango_attr_list_insert(attrs, mark);
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  return layout;
}

CachedLayout& Layout(const Font& font, UINT format, int wrapWidth, const WCHAR* text,
                           size_t length) {
  LayoutCache& cache = Cache();
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) wrapWidth = 0;
  std::string key = LayoutKey(font, format, wrapWidth, text, length);
  auto found = cache.index.find(key);
  if (found != cache.index.end()) {
    cache.entries.splice(cache.entries.begin(), cache.entries, found->second);
    return cache.entries.front();
  }
  if (cache.entries.size() >= kLayoutCacheSize) Evict(std::prev(cache.entries.end()));
  CachedLayout entry{key, Shape(font, format, wrapWidth, text, length)};
  PangoRectangle logical;
  pango_layout_get_extents(entry.layout, nullptr, &logical);
  entry.width = PANGO_PIXELS_CEIL(logical.width);
  entry.height = PANGO_PIXELS_CEIL(logical.height);
  cache.entries.push_front(std::move(entry));
  cache.index.emplace(cache.entries.front().key, cache.entries.begin());
  return cache.entries.front();
}

// ---- Placing -------------------------------------------------------------------------------
POINT Place(const RECT& r, UINT format, int width, int height) {
  POINT at{r.left, r.top};
  if (format & DT_CENTER) at.x = r.left + (r.right - r.left - width) / 2;
  else if (format & DT_RIGHT) at.x = r.right - width;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) at.y = r.top + (r.bottom - r.top - height) / 2;
    else if (format & DT_BOTTOM) at.y = r.bottom - height;
  }
  return at;
}

// Rasterises the glyphs once; each draw is then one mask composite.
void RenderInk(CachedLayout& shaped) {
  PangoRectangle ink;
  pango_layout_get_pixel_extents(shaped.layout, &ink, nullptr);
  shaped.inkX = ink.x - 1;
  shaped.inkY = ink.y - 1;
  shaped.ink = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(ink.width + 2, 1),
                                          std::max(ink.height + 2, 1));
  cairo_t* cr = cairo_create(shaped.ink);
  cairo_move_to(cr, -shaped.inkX, -shaped.inkY);
  pango_cairo_show_layout(cr, shaped.layout);
  cairo_destroy(cr);
  cairo_surface_flush(shaped.ink);
  // Over budget: drop the least recently used entries, never the one drawn now.
  LayoutCache& cache = Cache();
  cache.inkBytes += InkBytes(shaped.ink);
  while (cache.inkBytes > kInkBudget && &cache.entries.back() != &shaped) {
    Evict(std::prev(cache.entries.end()));
  }
}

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
bool BlitInk(Dc& dc, const CachedLayout& shaped, int64_t x0, int64_t y0, RECT box,
             COLORREF color) {
  cairo_surface_t* s = dc.target;
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  int maskWidth = cairo_image_surface_get_width(shaped.ink);
  int maskHeight = cairo_image_surface_get_height(shaped.ink);
  int64_t left = std::max({x0, int64_t{box.left}, int64_t{0}});
  int64_t top = std::max({y0, int64_t{box.top}, int64_t{0}});
  int64_t right = std::min({x0 + maskWidth, int64_t{box.right},
                            int64_t{cairo_image_surface_get_width(s)}});
  int64_t bottom = std::min({y0 + maskHeight, int64_t{box.bottom},
                             int64_t{cairo_image_surface_get_height(s)}});
  if (left >= right || top >= bottom) return true;
  SettleSurface(s);
  MarkAllChanged(s);
  cairo_surface_flush(s);
  uint32_t over = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  const unsigned char* mask = cairo_image_surface_get_data(shaped.ink);
  int maskStride = cairo_image_surface_get_stride(shaped.ink);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int64_t y = top; y < bottom; ++y) {
    const unsigned char* m = mask + (y - y0) * maskStride;   // m[0] is at x0
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int64_t x = left; x < right; x += 8) {
      int64_t end = std::min(x + 8, right);
      if (end - x == 8) {   // most of a text's box is empty: skip it eight at a time
        uint64_t eight;
        std::memcpy(&eight, m + (x - x0), 8);
        if (eight == 0) continue;
      }
      for (int64_t i = x; i < end; ++i) {
        unsigned a = m[i - x0];
        if (a == 255) {
          row[i] = over;
        } else if (a) {
          row[i] = Mix(row[i], over, a);
        }
      }
    }
  }
  cairo_surface_mark_dirty_rectangle(s, int(left), int(top), int(right - left), int(bottom - top));
  return true;
}

void Render(Dc& dc, const RECT& r, UINT format, CachedLayout& shaped, POINT at) {
  if (!shaped.ink) RenderInk(shaped);
  const LONG far = 1 << 23;
  RECT box = (format & DT_NOCLIP) ? RECT{-far, -far, far, far} : r;
  if (dc.bkMode == OPAQUE) {
    cairo_t* cr = DcCairo(dc);
    RECT back{std::max(at.x, box.left), std::max(at.y, box.top),
              std::min(at.x + shaped.width, box.right), std::min(at.y + shaped.height, box.bottom)};
    SetSourceColor(cr, RGB(255, 255, 255));
    cairo_rectangle(cr, back.left, back.top, back.right - back.left, back.bottom - back.top);
    if (back.right > back.left && back.bottom > back.top) cairo_fill(cr);
    cairo_new_path(cr);
  }
  int64_t x0 = int64_t{at.x} + shaped.inkX, y0 = int64_t{at.y} + shaped.inkY;
  if (BlitInk(dc, shaped, x0, y0, box, dc.textColor)) return;
  cairo_t* cr = DcCairo(dc);
  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, double(box.right) - box.left, double(box.bottom) - box.top);
  cairo_clip(cr);
  SetSourceColor(cr, dc.textColor);
  cairo_mask_surface(cr, shaped.ink, double(x0), double(y0));
  cairo_restore(cr);
}

void LogText(HDC handle, const Dc& dc, const Font& font, const WCHAR* text, size_t length,
             const RECT& r, UINT format) {
  win32_testing::DrawOp op;
  op.kind = win32_testing::DrawKind::Text;
  op.rect = r;
  op.text.assign(text, length);
  op.fontSize = font.emSize;
  op.fontWeight = font.weight;
  op.textColor = dc.textColor;
  op.format = format;
  op.dc = handle;
  LogOp(op);
}

bool Reasonable(const RECT& r) {
  const LONG limit = 1 << 22;
  return r.left >= -limit && r.right <= limit && r.top >= -limit && r.bottom <= limit;
}

}  // namespace

// ---- Fonts ---------------------------------------------------------------------------------
void InitFont(Font& font, int height, int weight, bool italic, bool underline, bool strikeOut,
              const WCHAR* faceName) {
  static uint64_t serials = 0;
  std::string family = faceName && *faceName ? ToUtf8(faceName, wcsnlen(faceName, 32)) : "";
  family += family.empty() ? "Segoe UI,Open Sans" : ",Open Sans";
  font.description = pango_font_description_new();
  pango_font_description_set_family(font.description, family.c_str());
  font.weight = weight == 0 ? FW_NORMAL : weight;
  pango_font_description_set_weight(font.description,
                                    PangoWeight(std::clamp(font.weight, 100, 1000)));
  pango_font_description_set_style(font.description, italic ? PANGO_STYLE_ITALIC
                                                            : PANGO_STYLE_NORMAL);
  int64_t em = height < 0 ? -int64_t{height} : height == 0 ? 12 : height;
  font.emSize = int(std::clamp<int64_t>(em, 1, kMaxEm));
  pango_font_description_set_absolute_size(font.description, font.emSize * PANGO_SCALE);
  if (height > 0) {
    // A positive height is the whole line: shrink the em to fit it.
    PangoFontMetrics* m = pango_context_get_metrics(Context(), font.description, nullptr);
    int line = pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m);
    pango_font_metrics_unref(m);
    if (line > 0) font.emSize = std::max(1, int(int64_t{font.emSize} * font.emSize * PANGO_SCALE / line));
    pango_font_description_set_absolute_size(font.description, font.emSize * PANGO_SCALE);
  }
  font.underline = underline;
  font.strikeOut = strikeOut;
  font.serial = ++serials;
}

void FreeFont(Font& font) {
  LayoutCache& cache = Cache();
  for (auto it = cache.entries.begin(); it != cache.entries.end();) {
    auto next = std::next(it);
    if (std::memcmp(it->key.data(), &font.serial, sizeof font.serial) == 0) Evict(it);
    it = next;
  }
  if (font.description) pango_font_description_free(font.description);
  font.description = nullptr;
}

void ForgetLayouts() {
  LayoutCache& cache = Cache();
  while (!cache.entries.empty()) Evict(cache.entries.begin());
}

}  // namespace w32::gdi

using namespace w32::gdi;

int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  Dc* d = LookupDc(dc);
  if (!d || !text || !rect || length < -1) return 0;
  size_t count = length == -1 ? wcslen(text) : size_t(length);
  const Font& font = DcFontObject(*d).font;
  if (DrawLogOn()) LogText(dc, *d, font, text, count, *rect, format);
  if (!Reasonable(*rect)) return 0;
  int wrap = std::max(0, rect->right - rect->left);
  CachedLayout& shaped = Layout(font, format, wrap, text, count);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + shaped.width;
    rect->bottom = rect->top + shaped.height;
    return shaped.height;
  }
  POINT at = Place(*rect, format, shaped.width, shaped.height);
  bool visible = (format & DT_NOCLIP) || (rect->right > rect->left && rect->bottom > rect->top);
  if (visible) Render(*d, *rect, format, shaped, at);
  bool offset = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
  return offset ? at.y + shaped.height - rect->top : shaped.height;
}
