// Recorded drawing: a memory bitmap keeps the list of what was drawn on it,
// and a copy onto a window replays only what differs from the list that made
// the window's current picture.
//
// Implements: Submit (record, or draw at once on pixels), materialising a
// recorded bitmap when its pixels are needed, the comparison of two lists
// entry by entry in order, the damage as a short list of rectangles, replay
// clipped to it, and each window's retained picture. A replay that starts
// with a fill of the area neither clears it first nor fills what a later
// fill or filled panel sets again whatever was there (the sidebar and cards
// on a paint's background). At a desktop scale the lists compared and
// replayed are the entries at that scale (gdi_scale.cpp).
// Outside the damage every entry does the same to each pixel in both lists
// (it is the same entry, or a text whose glyph coverage there is the same),
// so the pixel is the same: this rests on the rasterisers being
// deterministic and on clipping never changing a pixel inside the clip.
// MARBELQUIST_FULL_REPAINT=1 replays everything on every paint.
// Limits: only copies that map the bitmap one to one onto its destination
// are replayed; any other copy from a recorded bitmap materialises it first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/internal.h"
#include "platform/linux/scale.h"

namespace w32::gdi {

struct RetainedPicture {
  std::unique_ptr<Recording> shown;  // what made the picture; null: unknown
  // At a scale: the copied recording in device pixels, which becomes shown
  // by a swap once drawn, so the two trade their memory every paint.
  Recording scaled;
  std::vector<RECT> damage;  // changed since the backend last presented
};

namespace {

// What one more rectangle costs, in pixels of replay and present: two boxes
// closer than this are cheaper as one.
constexpr int64_t kRectCost = 4096;
constexpr size_t kMaxRects = 8;

bool FullRepaintAsked() {
  static const bool asked = [] {
    const char* value = std::getenv("MARBELQUIST_FULL_REPAINT");
    return value && std::strcmp(value, "1") == 0;
  }();
  return asked;
}

int64_t Area(const RECT& r) {
  return Empty(r) ? 0 : int64_t{r.right - r.left} * (r.bottom - r.top);
}

bool Cheaper(const RECT& a, const RECT& b) {
  return Area(Union(a, b)) <= Area(a) + Area(b) + kRectCost;
}

// Adds r, merging it with the rectangles it is cheaper to replay together.
void AddDamage(std::vector<RECT>& list, RECT r) {
  if (Empty(r)) return;
  for (size_t i = 0; i < list.size();) {
    if (!Cheaper(list[i], r)) {
      ++i;
      continue;
    }
    r = Union(r, list[i]);
    list.erase(list.begin() + static_cast<long>(i));
    i = 0;  // the grown box may now meet one passed over
  }
  list.push_back(r);
  while (list.size() > kMaxRects) {  // too many: merge the pair that grows least
    size_t bestI = 0, bestJ = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t j = i + 1; j < list.size(); ++j) {
        int64_t growth = Area(Union(list[i], list[j])) - Area(list[i]) - Area(list[j]);
        if (growth < best) best = growth, bestI = i, bestJ = j;
      }
    }
    list[bestI] = Union(list[bestI], list[bestJ]);
    list.erase(list.begin() + static_cast<long>(bestJ));
  }
}

// The boxes of the entries that differ, position by position; an entry
// without a partner differs.
void Diff(const Recording& before, const Recording& after, std::vector<RECT>& damage) {
  const size_t n = std::max(before.entries.size(), after.entries.size());
  for (size_t i = 0; i < n; ++i) {
    const Entry* a = i < before.entries.size() ? &before.entries[i] : nullptr;
    const Entry* b = i < after.entries.size() ? &after.entries[i] : nullptr;
    if (a && b && SameDrawing(*a, before, *b, after)) continue;
    // A changed time draws most of its glyphs again where they were.
    RECT changed;
    if (a && b && a->op == Op::Text && b->op == Op::Text &&
        TextInkDiff(TextAt(*a), before.TextOf(*a), TextAt(*b), after.TextOf(*b), &changed)) {
      AddDamage(damage, changed);
      continue;
    }
    if (a) AddDamage(damage, a->box);
    if (b) AddDamage(damage, b->box);
  }
}

void Clear(cairo_surface_t* s, RECT area) {
  if (RasterBox(s, area, area, 0)) return;
  cairo_t* cr = ClippedCairo(s, area);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// Where an entry sets every pixel whatever was there before: a fill's box,
// and the rows of a filled rounded rectangle between its corners, where a
// pen of one pixel or none and the fill are opaque across the whole row.
RECT OpaqueBox(const Entry& e) {
  if (e.op == Op::Fill) return e.box;
  if (e.op != Op::Figure || !e.filled) return {};
  const DeviceFigure f = FigureAt(e);
  if (f.outlined && f.penWidth > f.unit) return {};
  const double ry = std::min(f.cornerHeight / 2, (f.bottom - f.top) / 2);
  return {LONG(std::ceil(f.left)), LONG(std::ceil(f.top + ry)), LONG(std::floor(f.right)),
          LONG(std::floor(f.bottom - ry))};
}

// The parts of the rectangles outside o, in at most limit rectangles; false
// (and the list as it was) when they would be more.
bool Subtract(std::vector<RECT>& parts, const RECT& o, size_t limit) {
  static std::vector<RECT>* kept = new std::vector<RECT>;  // its storage is kept
  std::vector<RECT>& out = *kept;
  out.clear();
  for (const RECT& r : parts) {
    const RECT cut = Intersect(r, o);
    if (Empty(cut)) {
      out.push_back(r);
      continue;
    }
    for (const RECT& piece :
         {RECT{r.left, r.top, r.right, cut.top}, RECT{r.left, cut.bottom, r.right, r.bottom},
          RECT{r.left, cut.top, cut.left, cut.bottom},
          RECT{cut.right, cut.top, r.right, cut.bottom}}) {
      if (!Empty(piece)) out.push_back(piece);
    }
  }
  if (out.size() > limit) return false;
  parts.swap(out);
  return true;
}

// A paint's first fill is mostly covered again by the sidebar and the
// panels drawn on it, which set those pixels whatever they were: it is drawn
// only where none of the larger of them lies.
void DrawUncovered(cairo_surface_t* s, RECT area, const Recording& r,
                   std::vector<Entry>::const_iterator fill) {
  constexpr int64_t kLargeEnough = 4096;  // pixels: smaller ones are not worth a look
  constexpr size_t kMostParts = 64;
  static std::vector<RECT>* kept = new std::vector<RECT>;  // its storage is kept
  std::vector<RECT>& parts = *kept;
  parts.assign(1, Intersect(fill->box, area));
  for (auto e = std::next(fill); e != r.entries.end(); ++e) {
    const RECT covered = Intersect(OpaqueBox(*e), parts.size() == 1 ? parts[0] : area);
    if (Area(covered) < kLargeEnough) continue;
    if (!Subtract(parts, covered, kMostParts)) break;
  }
  for (const RECT& part : parts) DrawEntry(s, part, *fill, nullptr);
}

std::unique_ptr<Recording>& Spare() {
  static std::unique_ptr<Recording>* spare = new std::unique_ptr<Recording>();
  return *spare;
}

}  // namespace

// A fresh bitmap is black, then every entry that meets the area, in order.
// A paint starts with a fill of the whole picture: when the first entry
// there is a fill that covers the area, it sets every pixel itself, and it
// need not set those that later fills and panels set again.
void Replay(cairo_surface_t* s, const Recording& r, RECT area) {
  auto meets = [&](const Entry& e) { return !Empty(Intersect(e.box, area)); };
  auto first = std::find_if(r.entries.begin(), r.entries.end(), meets);
  if (first == r.entries.end() || first->op != Op::Fill) {
    Clear(s, area);
  } else {
    if (!SameRect(Intersect(first->box, area), area)) Clear(s, area);
    DrawUncovered(s, area, r, first++);
  }
  for (auto e = first; e != r.entries.end(); ++e) {
    if (meets(*e)) DrawEntry(s, area, *e, r.TextOf(*e));
  }
}

void ReplayPlainly(cairo_surface_t* s, const Recording& r, RECT area) {
  Clear(s, area);
  for (const Entry& e : r.entries) {
    if (!Empty(Intersect(e.box, area))) DrawEntry(s, area, e, r.TextOf(e));
  }
}

bool SameDrawing(const Entry& a, const Recording& ra, const Entry& b, const Recording& rb) {
  if (a.op != b.op || a.scale != b.scale || !SameRect(a.rect, b.rect) || !SameRect(a.box, b.box) ||
      a.cornerWidth != b.cornerWidth || a.cornerHeight != b.cornerHeight || a.filled != b.filled ||
      a.outlined != b.outlined || a.penWidth != b.penWidth || a.brushColor != b.brushColor ||
      a.penColor != b.penColor || a.textColor != b.textColor || a.bkMode != b.bkMode ||
      a.format != b.format || a.textLength != b.textLength || a.face != b.face) {
    return false;
  }
  return a.textLength == 0 || std::wmemcmp(ra.TextOf(a), rb.TextOf(b), a.textLength) == 0;
}

RECT SurfaceBounds(cairo_surface_t* s) {
  constexpr LONG kUnbounded = 1 << 22;
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) {
    return {0, 0, kUnbounded, kUnbounded};
  }
  return {0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
}

std::unique_ptr<Recording> NewRecording(int width, int height) {
  std::unique_ptr<Recording> r = std::move(Spare());
  if (!r) r = std::make_unique<Recording>();
  r->Clear();
  r->width = width;
  r->height = height;
  return r;
}

void RecycleRecording(std::unique_ptr<Recording> recording) {
  if (!recording) return;
  recording->Clear();
  // The text store of a long label run is kept; a runaway one is not.
  if (recording->entries.capacity() > 65536 || recording->text.capacity() > 1 << 20) return;
  Spare() = std::move(recording);
}

void Submit(Dc& dc, Entry entry, const WCHAR* text, size_t length) {
  if (Recording* r = DcRecording(dc)) {
    entry.box = Intersect(entry.box, {0, 0, r->width, r->height});
    if (Empty(entry.box)) return;
    if (entry.op == Op::Text) {
      entry.textStart = static_cast<uint32_t>(r->text.size());
      entry.textLength = static_cast<uint32_t>(length);
      r->text.insert(r->text.end(), text, text + length);
    }
    r->entries.push_back(std::move(entry));
    return;
  }
  if (!dc.target) return;
  entry.textLength = static_cast<uint32_t>(length);
  const RECT bounds = SurfaceBounds(dc.target);
  entry.box = Intersect(entry.box, DcBounds(dc));
  if (dc.scale != 1 && !Empty(entry.box)) entry = ScaledEntry(entry, dc.scale, text, bounds);
  if (Empty(entry.box)) return;
  DrawEntry(dc.target, bounds, entry, text);
  NoteDirectDrawing(dc, entry.box);
}

void Materialize(Bitmap& bitmap) {
  if (bitmap.surface || !bitmap.recording) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
  const Recording& r = *bitmap.recording;
  const RECT bounds{0, 0, bitmap.width, bitmap.height};
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    for (const Entry& e : r.entries) DrawEntry(s, bounds, e, r.TextOf(e));
    cairo_surface_flush(s);
  }
  bitmap.surface = s;
  RecycleRecording(std::move(bitmap.recording));
}

void MaterializeDc(Dc& dc) {
  if (Bitmap* b = DcBitmap(dc); b && dc.memory) {
    Materialize(*b);
    dc.target = b->surface;
  }
}

RECT DcBounds(const Dc& dc) {
  if (const Recording* r = DcRecording(dc)) return {0, 0, r->width, r->height};
  const RECT device = SurfaceBounds(dc.target);
  if (dc.scale == 1) return device;
  return {0, 0, LogicalLength(device.right, dc.scale), LogicalLength(device.bottom, dc.scale)};
}

bool BlitRecording(Dc& dest, const Recording& source, RECT span) {
  cairo_surface_t* s = dest.target;
  if (!s || !WritablePixels(s)) return false;
  RetainedPicture* picture = dest.picture;
  const RECT logical = DcBounds(dest);
  const bool whole =
      SameRect(span, logical) && source.width == logical.right && source.height == logical.bottom;
  // At a scale the recording is replayed in device pixels, and the pictures
  // are compared as they are drawn there.
  const Recording* drawn = &source;
  Recording unretained;  // a DC without a picture keeps no scaled copy
  Recording& scaled = picture ? picture->scaled : unretained;
  if (dest.scale != 1) {
    ScaleRecording(source, dest.scale, scaled);
    drawn = &scaled;
    // A whole copy also clears what lies past the last whole logical pixel.
    span = whole ? SurfaceBounds(s) : DeviceRect(span, dest.scale);
  }
  // The lists' storage is kept from one paint to the next.
  static std::vector<RECT>* fresh = new std::vector<RECT>;
  static std::vector<RECT>* kept = new std::vector<RECT>;
  fresh->clear();
  std::vector<RECT>* damage = picture ? &picture->damage : fresh;
  const bool retained = whole && picture && picture->shown && !FullRepaintAsked() &&
                        picture->shown->width == drawn->width &&
                        picture->shown->height == drawn->height;
  std::vector<RECT>& changed = *kept;
  changed.clear();
  if (retained) {
    Diff(*picture->shown, *drawn, changed);
    // At a fraction a change is replayed and told in whole logical pixels,
    // the units the compositor maps it to the screen in.
    if (dest.scale != 1) {
      for (RECT& area : changed) area = Intersect(WholeLogicalPixels(area, dest.scale), span);
    }
  } else {
    changed.push_back(span);
  }
  for (const RECT& area : changed) {
    Replay(s, *drawn, area);
    AddDamage(*damage, area);
  }
  cairo_surface_mark_dirty(s);
  if (!picture) return true;
  if (auto hook = TestHooks().replayed; hook && whole) hook(s, *drawn, retained);
  if (!whole) {
    picture->shown.reset();
  } else if (!retained || !changed.empty()) {
    if (!picture->shown) picture->shown = std::make_unique<Recording>();
    if (drawn == &scaled) {
      std::swap(*picture->shown, scaled);  // refilled by the next paint
    } else {
      *picture->shown = source;
    }
  }
  return true;
}

void NoteDirectDrawing(Dc& dc, RECT box) {
  if (!dc.picture) return;
  dc.picture->shown.reset();
  AddDamage(dc.picture->damage, box);
}

}  // namespace w32::gdi

namespace w32 {

std::shared_ptr<RetainedPicture> NewRetainedPicture() {
  return std::make_shared<RetainedPicture>();
}

void ForgetPicture(RetainedPicture* picture) {
  if (picture) picture->shown.reset();
}

const std::vector<RECT>& Damage(const RetainedPicture* picture) {
  static const std::vector<RECT> none;
  return picture ? picture->damage : none;
}

void ClearDamage(RetainedPicture* picture) {
  if (picture) picture->damage.clear();
}

}  // namespace w32
