// What the GDI files (gdi_*.cpp) share: the object records behind the handles.
//
// Implements: one table of type-tagged, generation-checked slots, so a null,
// deleted, reused or wrong-type handle is recognised and never dereferenced.
// Limits: one thread; a 64-bit handle encodes slot, type and generation.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <string>

#include "platform/linux/testing.h"
#include "platform/linux/win32_api.h"

namespace w32::gdi {

enum class Kind : uint8_t { Free, Brush, Pen, Font, Bitmap, Dc };

// ---- Records --------------------------------------------------------------------
struct Brush {
  bool null = false;          // NULL_BRUSH: fills nothing
  COLORREF color = 0;
};

struct Pen {
  bool null = false;          // PS_NULL: outlines nothing
  int width = 1;              // in pixels, at least 1
  COLORREF color = 0;
};

struct Font {
  PangoFontDescription* description = nullptr;
  int emSize = 0;             // em height in pixels
  int weight = 400;
  bool underline = false;
  bool strikeOut = false;
  uint64_t serial = 0;        // never reused: keys the layout cache
};

struct Bitmap {
  cairo_surface_t* surface = nullptr;   // RGB24 image surface, owned
};

struct Dc {
  bool memory = false;        // false: draws onto a surface its creator owns
  cairo_surface_t* target = nullptr;
  cairo_t* cr = nullptr;      // made for the target, remade when it changes
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;   // memory DCs only
  POINT position{};           // current position for LineTo
  int bkMode = OPAQUE;
  COLORREF textColor = 0;     // black
};

struct Object {
  Kind kind = Kind::Free;
  uint32_t generation = 0;    // bumped each time the slot is freed
  bool stock = false;         // never deleted, never counted
  int selections = 0;         // DCs that hold this object selected
  Brush brush;
  Pen pen;
  Font font;
  Bitmap bitmap;
  Dc dc;
};

// ---- Handle table (gdi_objects.cpp) ---------------------------------------------------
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

// ---- Drawing (gdi_draw.cpp) -------------------------------------------------------------
// The DC's cairo context, made on first use, remade after an error; path cleared.
cairo_t* DcCairo(Dc& dc);
// Fills and outlines a rounded rectangle or ellipse straight into an image
// surface (gdi_figure.cpp); false when it cannot, and cairo must.
bool RasterFigure(Dc& dc, RECT r, int cornerWidth, int cornerHeight);
// Strokes a line of that width from centre to centre, with round or flat
// ends, straight into an image surface; false when it cannot.
bool RasterLine(Dc& dc, double x0, double y0, double x1, double y1, double width, bool round,
                COLORREF color);

// ---- Draw log (gdi_objects.cpp) --------------------------------------------------------
bool DrawLogOn();
void LogOp(const win32_testing::DrawOp& op);

// ---- Text (gdi_text.cpp) -------------------------------------------------------------
void InitFont(Font& font, int height, int weight, bool italic, bool underline, bool strikeOut,
              const WCHAR* faceName);
void FreeFont(Font& font);
void ForgetLayouts();

// Cairo colour from a COLORREF (0x00BBGGRR).
inline void SetSourceColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

}  // namespace w32::gdi
