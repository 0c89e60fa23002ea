// Fonts and text through Pango.
//
// Implements: the fonts behind CreateFontW (the face given, then Open Sans,
// at an absolute pixel size: height -n gives an em of n pixels, height n a
// line of about n pixels; weight 0 is 400; italic, underline, strike-out);
// DrawTextW with DT_SINGLELINE, DT_VCENTER, DT_BOTTOM, DT_CENTER, DT_RIGHT,
// DT_NOCLIP, DT_CALCRECT, DT_WORDBREAK and prefix processing ("&x" underlines
// x, "&&" is one ampersand) unless DT_NOPREFIX; clipped to the rectangle, no
// ellipsis; tabular figures; an OPAQUE background fills the text's box white.
// One Pango context is shared by all DCs; fonts with the same attributes
// share one face; shaped layouts are kept in a small least-recently-used
// cache keyed by face, format and text.
// Limits: font sizes are capped at 2048 pixels; no SetBkColor, so an opaque
// background is always white; escapement, orientation, character set and
// quality are ignored (text is always greyscale-antialiased and horizontal).
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/internal.h"
#include "platform/linux/utf8.h"

namespace w32::gdi {
namespace {

constexpr size_t kLayoutCacheSize = 512;
// Glyph masks kept at most: the labels of any one page need under 200 KB, and
// a running time makes a new large mask every frame.
constexpr size_t kInkBudget = size_t{1} << 19;
constexpr int kMaxEm = 2048;
// What a font without a face name asks for; Open Sans stands in for Segoe UI.
constexpr const char* kDefaultFamilies = "Segoe UI,Open Sans";
constexpr UINT kShapeFlags = DT_SINGLELINE | DT_NOPREFIX | DT_WORDBREAK;

void SetFontOptions(PangoContext* c) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(c, options);
  cairo_font_options_destroy(options);
}

// Fontconfig's set-up and the first font files take longer than anything
// else before the first frame; a thread does them while the window opens.
// Only it touches the font map it makes until it is joined.
struct WarmUp {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  PangoFontMap* map = nullptr;  // valid once done
};

WarmUp& Warm() {
  static WarmUp* warm = new WarmUp;
  return *warm;
}

PangoFontMap* WarmFontMap() {
  // Pango sets fontconfig up on a thread of its own; done here first, it is
  // done once, before anything else asks fontconfig.
  FcInit();
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* c = pango_font_map_create_context(map);
  SetFontOptions(c);
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 64, 32);
  cairo_t* cr = cairo_create(scratch);
  for (int weight : {FW_NORMAL, FW_SEMIBOLD, FW_BOLD}) {
    PangoLayout* layout = pango_layout_new(c);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, DescribedFamily(kDefaultFamilies, weight, false).c_str());
    pango_font_description_set_weight(d, PangoWeight(weight));
    pango_font_description_set_absolute_size(d, 13 * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, "MARBELQUIST 0123456789:", -1);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(d);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  g_object_unref(c);
  return map;
}

PangoContext* Context() {
  static PangoContext* context = [] {
    WarmUp& warm = Warm();
    PangoFontMap* map = nullptr;
    if (warm.thread.joinable()) {
      // A warm-up stuck on a slow font store must not hold the window up:
      // after a while the fonts are loaded here instead and it is left alone.
      std::unique_lock<std::mutex> lock(warm.mutex);
      if (warm.finished.wait_for(lock, std::chrono::seconds(2), [&] { return warm.done; })) {
        lock.unlock();
        warm.thread.join();
        map = warm.map;
      } else {
        lock.unlock();
        warm.thread.detach();
      }
    }
    if (!map) map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    SetFontOptions(c);
    return c;
  }();
  return context;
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
  int width = 0;  // logical extent in pixels
  int height = 0;
  cairo_surface_t* ink = nullptr;  // the glyphs as an A8 mask, drawn on first use
  int inkX = 0;                    // where the mask sits, from the layout's origin
  int inkY = 0;
  int inkWidth = 1;  // the mask's size: the glyphs' ink and a pixel round it
  int inkHeight = 1;
};

struct LayoutCache {
  std::list<CachedLayout> entries;  // most recently used first
  std::unordered_map<std::string, std::list<CachedLayout>::iterator> index;
  size_t inkBytes = 0;  // bytes of all the entries' masks
};

size_t InkBytes(cairo_surface_t* ink) {
  return size_t(cairo_image_surface_get_stride(ink)) * size_t(cairo_image_surface_get_height(ink));
}

// Never destroyed: faces held by static records are released after exit begins.
LayoutCache& Cache() {
  static LayoutCache* cache = new LayoutCache;
  return *cache;
}

void Evict(std::list<CachedLayout>::iterator it) {
  g_object_unref(it->layout);
  if (it->ink) Cache().inkBytes -= InkBytes(it->ink);
  if (it->ink) cairo_surface_destroy(it->ink);
  Cache().index.erase(it->key);
  Cache().entries.erase(it);
}

// Fills key with what decides a layout. The caller keeps one buffer, so a
// label found in the cache, as nearly every label of a frame is, costs no
// allocation.
void LayoutKey(std::string& key, const FontFace& face, UINT format, int wrapWidth,
               const WCHAR* text, size_t length) {
  key.assign(reinterpret_cast<const char*>(&face.id), sizeof face.id);
  UINT flags = format & kShapeFlags;
  key.append(reinterpret_cast<const char*>(&flags), sizeof flags);
  key.append(reinterpret_cast<const char*>(&wrapWidth), sizeof wrapWidth);
  key.append(reinterpret_cast<const char*>(text), length * sizeof(WCHAR));
}

PangoLayout* Shape(const FontFace& font, UINT format, int wrapWidth, const WCHAR* text,
                   size_t length) {
  PangoLayout* layout = pango_layout_new(Context());
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_single_paragraph_mode(layout, (format & DT_SINGLELINE) != 0);
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
    pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  int start = -1, end = -1;
  std::string utf8 =
      (format & DT_NOPREFIX) ? Utf8(text, length) : StripPrefixes(text, length, &start, &end);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
  if (font.underline)
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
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

CachedLayout& Layout(const FontFace& font, UINT format, int wrapWidth, const WCHAR* text,
                     size_t length) {
  LayoutCache& cache = Cache();
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) wrapWidth = 0;
  thread_local std::string key;
  LayoutKey(key, font, format, wrapWidth, text, length);
  auto found = cache.index.find(key);
  if (found != cache.index.end()) {
    cache.entries.splice(cache.entries.begin(), cache.entries, found->second);
    return cache.entries.front();
  }
  if (cache.entries.size() >= kLayoutCacheSize) Evict(std::prev(cache.entries.end()));
  CachedLayout entry{key, Shape(font, format, wrapWidth, text, length)};
  PangoRectangle logical, ink;
  pango_layout_get_extents(entry.layout, nullptr, &logical);
  entry.width = PANGO_PIXELS_CEIL(logical.width);
  entry.height = PANGO_PIXELS_CEIL(logical.height);
  pango_layout_get_pixel_extents(entry.layout, &ink, nullptr);
  entry.inkX = ink.x - 1;
  entry.inkY = ink.y - 1;
  entry.inkWidth = std::max(ink.width + 2, 1);
  entry.inkHeight = std::max(ink.height + 2, 1);
  cache.entries.push_front(std::move(entry));
  cache.index.emplace(cache.entries.front().key, cache.entries.begin());
  return cache.entries.front();
}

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

size_t InkBudget() { return size_t(double(kInkBudget) * LargestScale() * LargestScale()); }

// Counts a new mask against the budget: the least recently used entries go,
// never the one drawn now.
void KeepInk(CachedLayout& shaped) {
  LayoutCache& cache = Cache();
  cache.inkBytes += InkBytes(shaped.ink);
  while (cache.inkBytes > InkBudget() && &cache.entries.back() != &shaped) {
    Evict(std::prev(cache.entries.end()));
  }
}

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

// ---- Masks from a neighbour ------------------------------------------------------------
// A clock's label changes a glyph or two a second ("20:11:56", "20:11:57"),
// and rasterising all of it again is most of a paint. When two one-line
// layouts place the same glyphs at the same places except a few, every
// pixel away from those few is made by the same glyphs in the same order,
// so the new mask is the old one there; only the box round the differing
// glyphs is rasterised, clipped to it.
struct PlacedGlyph {
  PangoFont* font;
  PangoGlyph glyph;
  int x, y;  // origin in Pango units, from the layout's
  bool operator==(const PlacedGlyph&) const = default;
};

// The glyphs as the renderer places them; false for what this does not cover
// (several lines, drawn decorations).
bool PlacedGlyphs(PangoLayout* layout, std::vector<PlacedGlyph>& out) {
  out.clear();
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
  if (!PlacedGlyphs(from.layout, a) || !PlacedGlyphs(to.layout, b) || a.size() != b.size()) {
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
  // The box round the differing glyphs, drawn anew from the glyphs that
  // reach into it, in the renderer's order and at its places.
  const RECT box = Intersect(
      {patch.left - to.inkX, patch.top - to.inkY, patch.right - to.inkX, patch.bottom - to.inkY},
      {0, 0, to.inkWidth, to.inkHeight});
  if (!Empty(box)) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(part);
    const RECT reach{box.left + to.inkX, box.top + to.inkY, box.right + to.inkX,
                     box.bottom + to.inkY};
    std::vector<cairo_glyph_t> glyphs;
    auto flush = [&](PangoFont* font) {
      if (glyphs.empty()) return;
      cairo_set_scaled_font(cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)));
      cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
      glyphs.clear();
    };
    PangoFont* font = nullptr;
    for (const PlacedGlyph& g : b) {
      if (g.glyph == PANGO_GLYPH_EMPTY || Empty(Intersect(GlyphBox(g), reach))) continue;
      if (g.font != font) flush(font), font = g.font;
      glyphs.push_back({g.glyph, double(g.x) / PANGO_SCALE - to.inkX - box.left,
                        double(g.y) / PANGO_SCALE - to.inkY - box.top});
    }
    flush(font);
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

int WrapWidth(const RECT& r) { return std::max(0, r.right - r.left); }

bool Reasonable(const RECT& r) {
  const LONG limit = 1 << 22;
  return r.left >= -limit && r.right <= limit && r.top >= -limit && r.bottom <= limit;
}

// ---- Faces --------------------------------------------------------------------------------
using FaceKey = std::tuple<std::string, int, int, bool, bool, bool>;

std::map<FaceKey, std::weak_ptr<const FontFace>>& Faces() {
  static auto* faces = new std::map<FaceKey, std::weak_ptr<const FontFace>>;
  return *faces;
}

// The em size a font height asks for: -n is an em of n pixels, n a line of n.
int EmSize(PangoFontDescription* description, int height) {
  int64_t em = height < 0 ? -int64_t{height} : height == 0 ? 12 : height;
  int size = int(std::clamp<int64_t>(em, 1, kMaxEm));
  if (height <= 0) return size;
  // A positive height is the whole line: shrink the em to fit it.
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  PangoFontMetrics* m = pango_context_get_metrics(Context(), description, nullptr);
  int line = pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m);
  pango_font_metrics_unref(m);
  return line > 0 ? std::max(1, int(int64_t{size} * size * PANGO_SCALE / line)) : size;
}

// Every font fontconfig would try for a request, in its order (the first
// that has a character draws it), and the family of the first.
struct FontOrder {
  std::string family;
  std::vector<std::string> fonts;  // file:index
  bool operator==(const FontOrder&) const = default;
};

FontOrder OrderFor(const std::string& families, int weight, bool italic) {
  FontOrder order;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return order;
  for (size_t from = 0; from <= families.size();) {
    const size_t comma = std::min(families.find(',', from), families.size());
    const std::string family = families.substr(from, comma - from);
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family.c_str());
    from = comma + 1;
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      order.fonts.push_back(std::string(file ? (const char*)file : "") + ":" +
                            std::to_string(index));
    }
    FcChar8* family = nullptr;
    if (set->nfont > 0 &&
        FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch && family) {
      order.family = (const char*)family;
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  return order;
}

}  // namespace

// Pango lays a run out with the fonts its description asks for, then asks
// for that font's metrics under the font's own family name, and each new
// request costs a font-set look-up (two threads) at every size. With a list
// whose first families are missing that is two look-ups per size; naming
// only the family that is found makes it one, where fontconfig would try the
// very same fonts in the same order for it as for the list.
std::string DescribedFamily(const std::string& families, int weight, bool italic) {
  using Key = std::tuple<std::string, int, bool>;
  static auto* found = new std::map<Key, std::string>;
  static std::mutex* guard = new std::mutex;  // the warm-up asks too
  std::lock_guard<std::mutex> lock(*guard);
  const Key key{families, weight, italic};
  if (auto it = found->find(key); it != found->end()) return it->second;
  const FontOrder order = OrderFor(families, weight, italic);
  const bool same = !order.family.empty() && order.family != families &&
                    OrderFor(order.family, weight, italic) == order;
  return (*found)[key] = same ? order.family : families;
}

FontFace::~FontFace() {
  LayoutCache& cache = Cache();
  for (auto it = cache.entries.begin(); it != cache.entries.end();) {
    auto next = std::next(it);
    if (std::memcmp(it->key.data(), &id, sizeof id) == 0) Evict(it);
    it = next;
  }
  Faces().erase(FaceKey{family, pangoSize, weight, italic, underline, strikeOut});
  if (description) pango_font_description_free(description);
}

namespace {

// The one face with these attributes, its em in Pango's units; takes the
// description.
FaceRef Intern(const std::string& family, int pangoSize, int em, int weight, bool italic,
               bool underline, bool strikeOut, PangoFontDescription* description) {
  static uint64_t serials = 0;
  FaceKey key{family, pangoSize, weight, italic, underline, strikeOut};
  if (auto found = Faces().find(key); found != Faces().end()) {
    if (FaceRef face = found->second.lock()) {
      pango_font_description_free(description);
      return face;
    }
  }
  pango_font_description_set_absolute_size(description, pangoSize);
  auto face = std::make_shared<FontFace>();
  face->description = description;
  face->emSize = em;
  face->pangoSize = pangoSize;
  face->weight = weight;
  face->italic = italic;
  face->underline = underline;
  face->strikeOut = strikeOut;
  face->family = family;
  face->id = ++serials;
  Faces()[key] = face;
  return face;
}

}  // namespace

FaceRef MakeFace(int height, int weight, bool italic, bool underline, bool strikeOut,
                 const WCHAR* faceName) {
  std::string family = faceName && *faceName ? Utf8(faceName, wcsnlen(faceName, 32)) : "";
  family += family.empty() ? kDefaultFamilies : ",Open Sans";
  weight = weight == 0 ? FW_NORMAL : weight;
  const int pangoWeight = std::clamp(weight, 100, 1000);
  Context();  // the fonts' warm-up is over, fontconfig is set up
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description,
                                    DescribedFamily(family, pangoWeight, italic).c_str());
  pango_font_description_set_weight(description, PangoWeight(pangoWeight));
  pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  const int em = EmSize(description, height);
  return Intern(family, em * PANGO_SCALE, em, weight, italic, underline, strikeOut, description);
}

// At a fractional scale the em is a fraction of a pixel too: Pango sizes
// are in 1024ths.
FaceRef ScaledFace(const FaceRef& face, double scale) {
  if (scale == 1) return face;
  if (face->scaledBy == scale && face->scaled) return face->scaled;
  const double em = face->emSize * scale;
  face->scaled = Intern(face->family, int(std::lround(em * PANGO_SCALE)), int(std::lround(em)),
                        face->weight, face->italic, face->underline, face->strikeOut,
                        pango_font_description_copy(face->description));
  face->scaledBy = scale;
  return face->scaled;
}

RECT TextEntryBox(const Entry& e, const WCHAR* text) {
  CachedLayout& shaped = Layout(*e.face, e.format, WrapWidth(e.rect), text, e.textLength);
  RECT box = TextBox(shaped, Place(e.rect, e.format, shaped.width, shaped.height), e.bkMode);
  return (e.format & DT_NOCLIP) ? box : Intersect(box, e.rect);
}

void ForgetLayouts() {
  LayoutCache& cache = Cache();
  while (!cache.entries.empty()) Evict(cache.entries.begin());
}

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
PlacedInk Place(const Entry& e, const WCHAR* text, const CachedLayout* neighbour = nullptr) {
  CachedLayout& shaped = Layout(*e.face, e.format, WrapWidth(e.rect), text, e.textLength);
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
  const PlacedInk inkA = Place(a, textA);
  const PlacedInk inkB = Place(b, textB, inkA.layout);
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

void w32::StartTextWarmUp() {
  gdi::WarmUp& warm = gdi::Warm();
  if (warm.thread.joinable() || warm.done) return;
  warm.thread = std::thread([] {
    PangoFontMap* map = gdi::WarmFontMap();
    gdi::WarmUp& w = gdi::Warm();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.map = map;
    w.done = true;
    w.finished.notify_all();
  });
}

bool w32::EndTextWarmUp() {
  gdi::WarmUp& warm = gdi::Warm();
  if (!warm.thread.joinable()) return true;
  std::unique_lock<std::mutex> lock(warm.mutex);
  if (!warm.finished.wait_for(lock, std::chrono::seconds(2), [&] { return warm.done; })) {
    return false;
  }
  lock.unlock();
  warm.thread.join();
  return true;
}
