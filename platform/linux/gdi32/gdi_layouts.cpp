// Layouts: texts shaped by Pango, kept for the next frame.
//
// Implements: the layout of a text in a face and format (DT_SINGLELINE,
// DT_WORDBREAK, and prefix processing: "&x" underlines x, "&&" is one
// ampersand, unless DT_NOPREFIX) with tabular figures, shaped once and kept
// in a least-recently-used cache keyed by face, format and text, with the
// glyph masks made for them under a byte budget; a layout a recorded entry
// holds lives on after the cache lets it go; a second, cold cache that
// drawing uses while the test hook asks for it.
// Limits: 512 layouts; masks of about 512 KB at scale 1 (scale squared times
// that at a larger scale).
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/linux/gdi32/gdi_text_internal.h"
#include "platform/linux/internal.h"
#include "platform/linux/utf8.h"

namespace w32::gdi {
namespace {

constexpr size_t kLayoutCacheSize = 512;
// Glyph masks kept at most: the labels of any one page need under 200 KB, and
// a running time makes a new large mask every frame.
constexpr size_t kInkBudget = size_t{1} << 19;
constexpr UINT kShapeFlags = DT_SINGLELINE | DT_NOPREFIX | DT_WORDBREAK;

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

struct LayoutCache {
  std::list<LayoutRef> entries;  // most recently used first
  std::unordered_map<std::string, std::list<LayoutRef>::iterator> index;
  size_t inkBytes = 0;  // bytes of all the entries' masks
};

size_t InkBytes(cairo_surface_t* ink) {
  return size_t(cairo_image_surface_get_stride(ink)) * size_t(cairo_image_surface_get_height(ink));
}

// Never destroyed: faces held by static records are released after exit begins.
LayoutCache& KeptCache() {
  static LayoutCache* cache = new LayoutCache;
  return *cache;
}

// What drawing uses while the test hook asks for cold caches.
LayoutCache& ColdCache() {
  static LayoutCache* cache = new LayoutCache;
  return *cache;
}

LayoutCache& Cache() { return TestHooks().coldCaches ? ColdCache() : KeptCache(); }

// The layout itself goes when no recorded entry holds it either.
void Evict(LayoutCache& cache, std::list<LayoutRef>::iterator it) {
  if ((*it)->ink) cache.inkBytes -= InkBytes((*it)->ink);
  cache.index.erase((*it)->key);
  cache.entries.erase(it);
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

size_t InkBudget() { return size_t(double(kInkBudget) * LargestScale() * LargestScale()); }

}  // namespace

CachedLayout::~CachedLayout() {
  if (layout) g_object_unref(layout);
  if (ink) cairo_surface_destroy(ink);
}

PangoLayout* ShapeText(const FontFace& font, UINT format, int wrapWidth, const WCHAR* text,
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

const LayoutRef& Layout(const FontFace& font, UINT format, int wrapWidth, const WCHAR* text,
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
  if (cache.entries.size() >= kLayoutCacheSize) Evict(cache, std::prev(cache.entries.end()));
  auto entry = std::make_shared<CachedLayout>();
  entry->key = key;
  entry->layout = ShapeText(font, format, wrapWidth, text, length);
  PangoRectangle logical, ink;
  pango_layout_get_extents(entry->layout, nullptr, &logical);
  entry->width = PANGO_PIXELS_CEIL(logical.width);
  entry->height = PANGO_PIXELS_CEIL(logical.height);
  pango_layout_get_pixel_extents(entry->layout, &ink, nullptr);
  entry->inkX = ink.x - 1;
  entry->inkY = ink.y - 1;
  entry->inkWidth = std::max(ink.width + 2, 1);
  entry->inkHeight = std::max(ink.height + 2, 1);
  cache.entries.push_front(std::move(entry));
  cache.index.emplace(cache.entries.front()->key, cache.entries.begin());
  return cache.entries.front();
}

const LayoutRef& EntryLayout(const Entry& e, const WCHAR* text) {
  if (e.layout && !TestHooks().coldCaches) return e.layout;
  return Layout(*e.face, e.format, WrapWidth(e.rect), text, e.textLength);
}

// Counts a new mask against the budget: the least recently used entries go,
// never the one drawn now.
void KeepInk(CachedLayout& shaped) {
  LayoutCache& cache = Cache();
  // One a recorded entry still holds after the cache let it go is not counted.
  auto found = cache.index.find(shaped.key);
  if (found == cache.index.end() || found->second->get() != &shaped) return;
  cache.inkBytes += InkBytes(shaped.ink);
  while (cache.inkBytes > InkBudget() && cache.entries.back().get() != &shaped) {
    Evict(cache, std::prev(cache.entries.end()));
  }
}

void ForgetLayoutsOf(uint64_t faceId) {
  for (LayoutCache* cache : {&KeptCache(), &ColdCache()}) {
    for (auto it = cache->entries.begin(); it != cache->entries.end();) {
      auto next = std::next(it);
      if (std::memcmp((*it)->key.data(), &faceId, sizeof faceId) == 0) Evict(*cache, it);
      it = next;
    }
  }
}

void ForgetLayouts() {
  LayoutCache& cache = Cache();
  while (!cache.entries.empty()) Evict(cache, cache.entries.begin());
}

}  // namespace w32::gdi
