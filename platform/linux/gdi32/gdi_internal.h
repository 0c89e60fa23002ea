// What the GDI files (gdi_*.cpp) share: the object records behind the
// handles, the recorded drawing and the rasterisers that replay it. Private
// to gdi32/ and the GDI seams in testing/.
//
// Where a pixel comes from: a label's way to the screen, a step a line.
//   render/kit.cpp        DrawLabel: DrawTextW on the app's off-screen memory DC
//   gdi_text.cpp          DrawTextW: a string of figures in kept glyphs (KeptLine), any other
//                         laid out (Layout) for its box; one text Entry that keeps either
//   gdi_record.cpp        Submit: the entry joins the memory bitmap's Recording, undrawn
//   gdi_draw.cpp          BitBlt onto the window's surface DC: a one-to-one copy, BlitRecording
//   gdi_record.cpp        BlitRecording: onto the window's RetainedPicture, what changed only
//   gdi_scale.cpp         ScaleRecording: at a scale, every entry in device pixels (ScaledEntry)
//   gdi_record.cpp        Diff with the picture's shown recording: the damage; Replay draws it
//   gdi_draw.cpp          DrawEntry: RasterBox, RasterFigure and RasterLine, DrawTextEntry
//   gdi_kept_glyphs.cpp   KeptLineMask: figures' A8 mask summed from glyph masks kept per face
//   gdi_layouts.cpp       or the entry's Layout: shaped by Pango in the face TextAt scales, kept
//   gdi_glyph_masks.cpp   RenderInk (or PatchInk, in Diff): the glyphs' A8 mask, kept
//   gdi_text.cpp          BlitInk: the mask composited in the text colour onto the picture
//   user32/user_queue.cpp EndPaint: the backend's endPaint puts the picture's Damage() on screen
// The surface DC is BeginPaint's (user32/user_queue.cpp: CreateSurfaceDc on the
// backend's surface, with the window's picture and scale). The backends put
// the damage on screen in backends/x11_present.cpp (EndPicture) and
// backends/wayland_present.cpp (EndPaint). A copy that is not one to one
// materialises the bitmap (Materialize) and copies pixels instead.
//
// Implements: one table of type-tagged, generation-checked slots, so a null,
// deleted, reused or wrong-type handle is recognised and never dereferenced;
// drawing entries that hold everything that decides their pixels.
// Limits: one thread; a 64-bit handle encodes slot, type and generation.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/hooks.h"
#include "platform/linux/win32_api.h"

namespace w32::gdi {

enum class Kind : uint8_t { Free, Brush, Pen, Font, Bitmap, Dc };

// ---- Fonts (made in gdi_fonts.cpp) ----------------------------------------------------------
// One face per set of attributes, shared by every font made with them and by
// the recorded text drawn in it, so a recording outlives the font's handle.
struct FontFace {
  PangoFontDescription* description = nullptr;
  int emSize = 0;     // em height in pixels, as asked for
  int pangoSize = 0;  // the em Pango is given, in its units (1/1024 pixel): fractional when scaled
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::string family;
  uint64_t id = 0;  // never reused: keys the layout cache
  // The same face at a window's scale, made on first use (ScaledFace).
  mutable std::shared_ptr<const FontFace> scaled;
  mutable double scaledBy = 0;
  // Its figures, shaped once, and their glyph masks (gdi_kept_glyphs.cpp).
  mutable std::shared_ptr<struct KeptGlyphs> kept;
  ~FontFace();
};
using FaceRef = std::shared_ptr<const FontFace>;

// ---- Records --------------------------------------------------------------------
struct Brush {
  bool null = false;  // NULL_BRUSH: fills nothing
  COLORREF color = 0;
};

struct Pen {
  bool null = false;  // PS_NULL: outlines nothing
  int width = 1;      // in pixels, at least 1
  COLORREF color = 0;
};

struct Font {
  FaceRef face;
};

struct Recording;
struct CachedLayout;

struct Bitmap {
  int width = 0;
  int height = 0;
  cairo_surface_t* surface = nullptr;    // RGB24 pixels, owned; null while recorded
  std::unique_ptr<Recording> recording;  // the drawing on it, until its pixels are needed
};

struct RetainedPicture;  // a window's picture: what drew it, what changed (gdi_record.cpp)

struct Dc {
  bool memory = false;                 // false: draws onto a surface its creator owns
  cairo_surface_t* target = nullptr;   // pixels drawn on; null while the bitmap records
  RetainedPicture* picture = nullptr;  // surface DCs of a window: what it shows
  double scale = 1;                    // surface DCs: device pixels per logical pixel
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;  // memory DCs only
  POINT position{};          // current position for LineTo
  int bkMode = OPAQUE;
  COLORREF textColor = 0;  // black
};

struct Object {
  Kind kind = Kind::Free;
  uint32_t generation = 0;  // bumped each time the slot is freed
  bool stock = false;       // never deleted, never counted
  int selections = 0;       // DCs that hold this object selected
  Brush brush;
  Pen pen;
  Font font;
  Bitmap bitmap;
  Dc dc;
};

// ---- Recorded drawing -------------------------------------------------------------
enum class Op : uint8_t { Fill, Figure, Line, Text };

// One drawing call with every attribute that decides its pixels. Fields an
// operation does not use stay zero, so equal entries draw equal pixels.
// Coordinates, pens and fonts are always the app's logical ones; the scale
// says how many device pixels a logical one is drawn as (gdi_scale.cpp).
struct Entry {
  Op op = Op::Fill;
  double scale = 1;     // device pixels per logical pixel: 1 as the app draws it
  RECT box{};           // every device pixel it may change, within the picture
  RECT rect{};          // Line: {x0, y0, x1, y1}; Text: the DrawTextW rectangle
  int cornerWidth = 0;  // Figure
  int cornerHeight = 0;
  bool filled = false;    // Fill, Figure: with brushColor
  bool outlined = false;  // Figure, Line: with penColor, penWidth wide
  int penWidth = 0;
  COLORREF brushColor = 0;
  COLORREF penColor = 0;
  COLORREF textColor = 0;  // Text
  int bkMode = 0;
  UINT format = 0;
  uint32_t textStart = 0;  // in the recording's text store
  uint32_t textLength = 0;
  FaceRef face;
  // Text: what it is drawn with at its scale, found when it is recorded or
  // scaled, so that comparing and replaying it look nothing up: the face
  // whose kept glyphs draw it, or else its layout.
  FaceRef keptFace;
  std::shared_ptr<CachedLayout> layout;
};

struct Recording {
  int width = 0;
  int height = 0;
  std::vector<Entry> entries;
  std::vector<WCHAR> text;  // every text entry's characters, one after another
  const WCHAR* TextOf(const Entry& e) const { return text.data() + e.textStart; }
  void Clear() {
    entries.clear();
    text.clear();
  }
};

// ---- gdi_objects.cpp: the handle table and the surface DCs ----------------------------------
// The live object of that kind behind a handle, or nullptr.
Object* Lookup(const void* handle, Kind kind);
// Any live object behind a handle, or nullptr.
Object* LookupAny(const void* handle);
// A fresh object of that kind and its handle (nullptr if the table is full).
HGDIOBJ NewObject(Kind kind, Object** object);
Dc* LookupDc(HDC dc);
// The selected objects of a DC (never null: a DC always holds a pen, brush and font).
const Pen& DcPen(const Dc& dc);
const Brush& DcBrush(const Dc& dc);
Object& DcFontObject(const Dc& dc);
// The recording a memory DC draws into, or null when it draws pixels.
Recording* DcRecording(const Dc& dc);
Bitmap* DcBitmap(const Dc& dc);
// Brushes, pens, fonts, bitmaps and memory DCs alive now.
int LiveObjects();
// The largest scale a surface DC has drawn at: caches of device-pixel work
// (glyph masks, figure plans) hold scale squared times as much.
double LargestScale();

// ---- gdi_record.cpp: recording, comparing and replaying -------------------------------------
// Everything the pixels of two entries depend on is equal.
bool SameDrawing(const Entry& a, const Recording& ra, const Entry& b, const Recording& rb);
// Records the entry on a recorded bitmap, or draws it at once on pixels.
// text is copied for text entries.
void Submit(Dc& dc, Entry entry, const WCHAR* text = nullptr, size_t length = 0);
// A recorded bitmap's pixels are needed: replays it onto a fresh surface.
void Materialize(Bitmap& bitmap);
// The same for the bitmap a memory DC holds; the DC then draws on its pixels.
void MaterializeDc(Dc& dc);
// What a DC can draw on: its recording's size, or its surface's bounds.
RECT DcBounds(const Dc& dc);
// The surface's size; not image surfaces report no bounds of their own.
RECT SurfaceBounds(cairo_surface_t* s);
// A recording for a new bitmap, reusing a finished one's memory.
std::unique_ptr<Recording> NewRecording(int width, int height);
void RecycleRecording(std::unique_ptr<Recording> recording);
// The recording's picture within area: black, then every entry that meets it.
void Replay(cairo_surface_t* s, const Recording& r, RECT area);
// The same with every entry drawn whole and no pixel left out: what Replay's
// shortcuts must come to (for the seams' checks).
void ReplayPlainly(cairo_surface_t* s, const Recording& r, RECT area);
// BitBlt from a recorded bitmap onto pixels, coordinates mapped one to one:
// replays what meets the copied span (only what changed, onto a window's
// retained picture). False when it cannot, and the caller materialises.
bool BlitRecording(Dc& dest, const Recording& source, RECT span);
// Drawing on a window's picture other than by a recording: the next paint
// replays all of it, and this area is presented.
void NoteDirectDrawing(Dc& dc, RECT box);

// ---- gdi_scale.cpp: the entries in device pixels --------------------------------------------
// The entry drawn at a scale: its box, within bounds, in device pixels.
Entry ScaledEntry(const Entry& e, double scale, const WCHAR* text, RECT bounds);
// Every entry of from at that scale, into to.
void ScaleRecording(const Recording& from, double scale, Recording& to);
// A rectangle's edges on the device pixels at a scale.
RECT DeviceRect(const RECT& r, double scale);
// A device rectangle grown to the whole logical pixels it shows.
RECT WholeLogicalPixels(const RECT& r, double scale);
// The logical pixels a 1-pixel line along a row or column covers: the first
// point's included, the last's not.
RECT StraightRun(POINT from, POINT to);
// A figure in device pixels: its box on whole pixels, except that one
// without straight edges (corners as large as the box) keeps its exact
// place at a fractional scale; corners scaled exactly; a 1-pixel pen is unit
// device pixels wide, so the outline's straight edges are whole pixels.
struct DeviceFigure {
  double left = 0, top = 0, right = 0, bottom = 0;
  double cornerWidth = 0, cornerHeight = 0;  // the corner ellipse's axes
  int penWidth = 0;                          // 0 without a pen
  int unit = 1;                              // a 1-pixel pen's width
  bool filled = false, outlined = false;
  COLORREF brushColor = 0, penColor = 0;
};
DeviceFigure FigureAt(const Entry& e);
// A line in device pixels: a 1-pixel line along a row or column is a run of
// whole pixels, unit wide; any other goes from centre to centre, the exact
// scaled geometry, round(w * scale) wide.
struct DeviceLine {
  bool straight = false;
  RECT run{};                             // straight: the pixels (empty: none)
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the stroke, which a straight one is drawn as a run
  double width = 0;
  bool round = false;  // round ends (wider pens), else flat
  COLORREF color = 0;
};
DeviceLine LineAt(const Entry& e);
// A text entry as drawn at its scale: the rectangle in device pixels, the
// face at scale times its em.
Entry TextAt(const Entry& e);

// ---- gdi_draw.cpp: drawing an entry; pixels of RGB24 and ARGB32 images ----------------------
// Draws one entry within clip, exactly as it would be drawn unclipped there.
void DrawEntry(cairo_surface_t* s, RECT clip, const Entry& e, const WCHAR* text);
// False when the surface is of another kind and cairo must draw.
bool WritablePixels(cairo_surface_t* s);
// The rows of a writable surface, flushed so that what cairo drew is there;
// whoever writes marks the written part dirty.
struct PixelRows {
  unsigned char* data = nullptr;
  int stride = 0;  // in bytes
  uint32_t* Row(int64_t y) const { return reinterpret_cast<uint32_t*>(data + size_t(y) * stride); }
};
inline PixelRows OpenPixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  return {cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s)};
}
// A cairo context on s, clipped to clip, for what the rasterisers do not draw.
cairo_t* ClippedCairo(cairo_surface_t* s, RECT clip);

// ---- gdi_raster.cpp: boxes ------------------------------------------------------------------
// Fills r within clip; false, and nothing drawn, when the surface is not writable.
bool RasterBox(cairo_surface_t* s, RECT clip, RECT r, COLORREF color);

// ---- gdi_figure.cpp, gdi_figure_plans.cpp: figures and lines --------------------------------
// How a figure or line reaches the pixels: the way chosen by where it lies,
// or one way forced, for the test that compares them. Both give every pixel
// the same value.
enum class RasterPath : uint8_t {
  Chosen,
  KeptPlan,  // all its rows planned once and kept
  ClipRows,  // only the rows and columns inside the clip, worked out afresh
};
// Fills and outlines a rounded rectangle or ellipse entry of any size, in
// the device pixels of its scale (FigureAt).
void RasterFigure(cairo_surface_t* s, RECT clip, const Entry& e,
                  RasterPath path = RasterPath::Chosen);
// Strokes a line entry of any length and pen, in the device pixels of its
// scale (LineAt); a 1-pixel line along a row or column is a fill instead.
void RasterLine(cairo_surface_t* s, RECT clip, const Entry& e,
                RasterPath path = RasterPath::Chosen);
// Drops the figure and line plans drawing keeps (the cold ones while the
// test hook asks for cold caches); in gdi_figure_plans.cpp.
void ForgetPlans();
// background, pen and fill mixed by the outer and inner coverage, in 256ths
// (0 <= wi <= wo <= 256): background * (256 - wo) + pen * (wo - wi) + fill * wi.
uint32_t BlendWeights(uint32_t background, uint32_t pen, uint32_t fill, uint32_t wo, uint32_t wi);

// ---- gdi_fonts.cpp: faces -------------------------------------------------------------------
// The face CreateFontW's attributes make, shared with every font made alike.
FaceRef MakeFace(int height, int weight, bool italic, bool underline, bool strikeOut,
                 const WCHAR* faceName);
// The family a face's description names for a comma-separated list: the one
// fontconfig finds, where it would try the same fonts for it as for the list
// (then Pango looks the fonts up once instead of twice), else the list.
std::string DescribedFamily(const std::string& families, int weight, bool italic);
// The face at scale times its em size, shared like every other face.
FaceRef ScaledFace(const FaceRef& face, double scale);

// ---- gdi_layouts.cpp: shaped texts ----------------------------------------------------------
// Drops the layouts and glyph masks drawing keeps (the cold ones while the
// test hook asks for cold caches).
void ForgetLayouts();

// ---- gdi_text.cpp: texts placed and drawn ---------------------------------------------------
// Draws a text entry whose rectangle and face are in device pixels (TextAt).
void DrawTextEntry(cairo_surface_t* s, RECT clip, const Entry& e, const WCHAR* text);
// Finds what a text entry with its scale set is drawn with there, and
// returns where its pixels may fall, in device pixels.
RECT ScaleTextEntry(Entry& e, const WCHAR* text);

// ---- gdi_glyph_masks.cpp: comparing glyph masks ---------------------------------------------
// Two transparent texts in the same place, font and colour that differ only
// in their characters: *changed is the box of the pixels whose glyph
// coverage differs (empty when none does). False when they differ otherwise.
bool TextInkDiff(const Entry& a, const WCHAR* textA, const Entry& b, const WCHAR* textB,
                 RECT* changed);
// One row of a glyph mask placed on the picture: width bytes from column x0,
// zero everywhere else.
struct InkRow {
  const unsigned char* data = nullptr;
  int64_t x0 = 0, width = 0;
};
// The columns [*first, *last) of [lo, hi) that hold all the places where the
// two rows differ; false when they are alike over the whole span.
bool RowDifference(const InkRow& a, const InkRow& b, int64_t lo, int64_t hi, int64_t* first,
                   int64_t* last);

// ---- The test build's draw hook ------------------------------------------------------
using w32::DrawCall;
inline void ReportCall(const DrawCall& call) {
  if (auto hook = TestHooks().drawn) hook(call);
}
inline bool CallsReported() { return TestHooks().drawn != nullptr; }

// ---- Small helpers ------------------------------------------------------------------------
inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}
// The smallest rectangle holding both; an empty one adds nothing.
inline RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
// 0xFFRRGGBB from a COLORREF (0x00BBGGRR).
inline uint32_t PixelOf(COLORREF c) {
  return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
         GetBValue(c);
}
// Cairo colour from a COLORREF.
inline void SetSourceColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

}  // namespace w32::gdi
