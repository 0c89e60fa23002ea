// Fonts: the faces behind CreateFontW and the Pango context they are shaped in.
//
// Implements: the face given, then Open Sans (Segoe UI, then Open Sans, when
// none is given), at an absolute pixel size: height -n gives an em of n
// pixels, height n a line of about n pixels; weight 0 is 400; italic,
// underline, strike-out. Fonts with the same attributes share one face, and
// a face at a window's scale is shared the same way. One Pango context is
// shared by all DCs; fontconfig and the first font files are loaded on a
// thread while the window opens (StartTextWarmUp, EndTextWarmUp).
// Limits: font sizes are capped at 2048 pixels; escapement, orientation,
// character set and quality are ignored (text is always
// greyscale-antialiased and horizontal).
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/linux/gdi32/gdi_text_internal.h"
#include "platform/linux/internal.h"
#include "platform/linux/utf8.h"

namespace w32::gdi {
namespace {

// What a font without a face name asks for; Open Sans stands in for Segoe UI.
constexpr const char* kDefaultFamilies = "Segoe UI,Open Sans";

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

}  // namespace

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

namespace {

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
  ForgetLayoutsOf(id);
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

}  // namespace w32::gdi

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
