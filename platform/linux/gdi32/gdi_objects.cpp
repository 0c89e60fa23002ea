// GDI objects and device contexts.
//
// Implements: the handle table; GetStockObject (white, light grey, grey, dark
// grey, black and null brushes; white, black and null pens; one default font
// for SYSTEM_FONT and DEFAULT_GUI_FONT); CreateSolidBrush, CreatePen,
// CreateCompatibleDC, CreateCompatibleBitmap, SelectObject, DeleteObject,
// DeleteDC, SetBkMode, SetTextColor; the surface DCs a window paints through;
// ResetGdi; the live-object count. A compatible bitmap
// records what is drawn on it (gdi_record.cpp) and has pixels only once
// something needs them.
// Limits: dashed pen styles draw solid; pens are capped at 4096 pixels wide;
// bitmaps are always 32-bit RGB (never monochrome, whatever the DC), at most
// 16384 pixels a side and 64 Mpixels in all. Deleting an object that is still
// selected into a DC fails and keeps it, so the mistake shows as a live object.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/internal.h"

namespace w32::gdi {
namespace {

constexpr int kStockCount = DEFAULT_GUI_FONT + 1;
constexpr int kMaxPenWidth = 4096;
constexpr int kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;
constexpr uint32_t kMaxSlots = 1u << 24;

struct HandleTable {
  std::deque<Object> slots;      // deque: records never move
  std::vector<Object*> byIndex;  // slots[i], without the deque's arithmetic on every lookup
  std::vector<uint32_t> freeSlots;
  HGDIOBJ stock[kStockCount] = {};
  HGDIOBJ stockBitmap = nullptr;  // the 1x1 bitmap of a fresh memory DC
  bool stockMade = false;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

HGDIOBJ EncodeHandle(uint32_t index, Kind kind, uint32_t generation) {
  uint64_t value = (uint64_t{generation} << 32) | (uint64_t(kind) << 24) | (index + 1);
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(value));
}

// ---- Stock objects ------------------------------------------------------------------
HGDIOBJ MakeStockBrush(bool null, COLORREF color) {
  Object* o = nullptr;
  HGDIOBJ h = NewObject(Kind::Brush, &o);
  o->stock = true;
  o->brush = {null, color};
  return h;
}

HGDIOBJ MakeStockPen(bool null, COLORREF color) {
  Object* o = nullptr;
  HGDIOBJ h = NewObject(Kind::Pen, &o);
  o->stock = true;
  o->pen = {null, 1, color};
  return h;
}

void MakeStock() {
  HandleTable& table = Handles();
  if (table.stockMade) return;
  table.stockMade = true;
  table.stock[WHITE_BRUSH] = MakeStockBrush(false, RGB(255, 255, 255));
  table.stock[LTGRAY_BRUSH] = MakeStockBrush(false, RGB(192, 192, 192));
  table.stock[GRAY_BRUSH] = MakeStockBrush(false, RGB(128, 128, 128));
  table.stock[DKGRAY_BRUSH] = MakeStockBrush(false, RGB(64, 64, 64));
  table.stock[BLACK_BRUSH] = MakeStockBrush(false, RGB(0, 0, 0));
  table.stock[NULL_BRUSH] = MakeStockBrush(true, 0);
  table.stock[WHITE_PEN] = MakeStockPen(false, RGB(255, 255, 255));
  table.stock[BLACK_PEN] = MakeStockPen(false, RGB(0, 0, 0));
  table.stock[NULL_PEN] = MakeStockPen(true, 0);
  Object* o = nullptr;
  table.stock[SYSTEM_FONT] = NewObject(Kind::Font, &o);
  o->stock = true;  // its face comes with MakeStockFace
  table.stock[DEFAULT_GUI_FONT] = table.stock[SYSTEM_FONT];
  table.stockBitmap = NewObject(Kind::Bitmap, &o);
  o->stock = true;
  o->bitmap.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  o->bitmap.width = o->bitmap.height = 1;
}

// A face waits for the fonts' warm-up: the stock font gets its face when a
// DC or the program first asks for it, so that the class brush a window is
// registered with does not keep the window from being shown meanwhile.
void MakeStockFace() {
  MakeStock();
  Object* o = LookupAny(Handles().stock[SYSTEM_FONT]);
  if (o && !o->font.face) o->font.face = MakeFace(-12, FW_NORMAL, false, false, false, L"Segoe UI");
}

// ---- Releasing ------------------------------------------------------------------------
void FreeSlot(HGDIOBJ handle, Object& o) {
  uint64_t value = reinterpret_cast<uintptr_t>(handle);
  uint32_t next = o.generation + 1 ? o.generation + 1 : 1;
  o = Object();
  o.generation = next;
  Handles().freeSlots.push_back(static_cast<uint32_t>((value & 0xFFFFFF) - 1));
}

void Unselect(HGDIOBJ handle) {
  if (Object* o = LookupAny(handle)) o->selections = std::max(0, o->selections - 1);
}

void ReleaseDc(HDC handle, Dc& dc) {
  for (HGDIOBJ h : {dc.pen, dc.brush, dc.font, dc.bitmap}) Unselect(h);
  FreeSlot(handle, *LookupAny(handle));
}

void ReleaseObject(HGDIOBJ handle, Object& o) {
  if (o.kind == Kind::Bitmap) {
    if (o.bitmap.surface) cairo_surface_destroy(o.bitmap.surface);
    RecycleRecording(std::move(o.bitmap.recording));
  }
  FreeSlot(handle, o);
}

HDC NewDc(bool memory, cairo_surface_t* target, HGDIOBJ bitmap) {
  MakeStockFace();
  Object* o = nullptr;
  HDC handle = static_cast<HDC>(NewObject(Kind::Dc, &o));
  if (!handle) return nullptr;
  HandleTable& table = Handles();
  o->dc = Dc();
  o->dc.memory = memory;
  o->dc.target = target;
  o->dc.pen = table.stock[BLACK_PEN];
  o->dc.brush = table.stock[WHITE_BRUSH];
  o->dc.font = table.stock[SYSTEM_FONT];
  o->dc.bitmap = bitmap;
  for (HGDIOBJ h : {o->dc.pen, o->dc.brush, o->dc.font, o->dc.bitmap}) {
    if (Object* held = LookupAny(h)) held->selections++;
  }
  return handle;
}

HGDIOBJ SelectBitmap(Dc& dc, HGDIOBJ handle, Object& bitmap) {
  if (!dc.memory) return nullptr;
  if (handle == dc.bitmap) return handle;
  if (!bitmap.stock && bitmap.selections > 0) return nullptr;  // held by another DC
  HGDIOBJ previous = dc.bitmap;
  Unselect(previous);
  bitmap.selections++;
  dc.bitmap = handle;
  dc.target = bitmap.bitmap.surface;  // null while it records
  return previous;
}

HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ handle, Object& o) {
  HGDIOBJ previous = slot;
  if (previous == handle) return previous;
  Unselect(previous);
  o.selections++;
  slot = handle;
  return previous;
}

}  // namespace

// ---- Handle table ----------------------------------------------------------------------
Object* LookupAny(const void* handle) {
  uint64_t value = reinterpret_cast<uintptr_t>(handle);
  uint64_t index = (value & 0xFFFFFF);
  HandleTable& table = Handles();
  if (index == 0 || index > table.byIndex.size()) return nullptr;
  Object& o = *table.byIndex[index - 1];
  bool same = o.kind != Kind::Free && uint8_t(o.kind) == ((value >> 24) & 0xFF) &&
              o.generation == (value >> 32);
  return same ? &o : nullptr;
}

Object* Lookup(const void* handle, Kind kind) {
  Object* o = LookupAny(handle);
  return o && o->kind == kind ? o : nullptr;
}

HGDIOBJ NewObject(Kind kind, Object** object) {
  HandleTable& table = Handles();
  uint32_t index = 0;
  if (!table.freeSlots.empty()) {
    index = table.freeSlots.back();
    table.freeSlots.pop_back();
  } else {
    if (table.slots.size() + 1 >= kMaxSlots) return nullptr;
    index = static_cast<uint32_t>(table.slots.size());
    table.slots.emplace_back().generation = 1;
    table.byIndex.push_back(&table.slots.back());
  }
  Object& o = table.slots[index];
  o.kind = kind;
  *object = &o;
  return EncodeHandle(index, kind, o.generation);
}

Dc* LookupDc(HDC dc) {
  Object* o = Lookup(dc, Kind::Dc);
  return o ? &o->dc : nullptr;
}

const Pen& DcPen(const Dc& dc) { return Lookup(dc.pen, Kind::Pen)->pen; }
const Brush& DcBrush(const Dc& dc) { return Lookup(dc.brush, Kind::Brush)->brush; }
Object& DcFontObject(const Dc& dc) { return *Lookup(dc.font, Kind::Font); }

Bitmap* DcBitmap(const Dc& dc) {
  Object* o = dc.memory ? Lookup(dc.bitmap, Kind::Bitmap) : nullptr;
  return o ? &o->bitmap : nullptr;
}

Recording* DcRecording(const Dc& dc) {
  Bitmap* b = DcBitmap(dc);
  return b && !b->surface ? b->recording.get() : nullptr;
}

int LiveObjects() {
  int live = 0;
  for (const Object& o : Handles().slots) {
    bool counted = o.kind != Kind::Free && !o.stock && (o.kind != Kind::Dc || o.dc.memory);
    live += counted ? 1 : 0;
  }
  return live;
}

}  // namespace w32::gdi

using namespace w32::gdi;

// ---- Creating objects ------------------------------------------------------------------
HGDIOBJ GetStockObject(int object) {
  if (object == SYSTEM_FONT || object == DEFAULT_GUI_FONT) {
    MakeStockFace();
  } else {
    MakeStock();
  }
  if (object < 0 || object >= kStockCount) return nullptr;
  return Handles().stock[object];
}

HBRUSH CreateSolidBrush(COLORREF color) {
  Object* o = nullptr;
  HGDIOBJ h = NewObject(Kind::Brush, &o);
  if (h) o->brush = {false, color & 0xFFFFFF};
  return static_cast<HBRUSH>(h);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_NULL + 1) return nullptr;
  Object* o = nullptr;
  HGDIOBJ h = NewObject(Kind::Pen, &o);
  if (h) o->pen = {style == PS_NULL, std::clamp(width, 1, kMaxPenWidth), color & 0xFFFFFF};
  return static_cast<HPEN>(h);
}

HFONT CreateFontW(int height, int /*width*/, int /*escapement*/, int /*orientation*/, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD /*charSet*/,
                  DWORD /*outPrecision*/, DWORD /*clipPrecision*/, DWORD /*quality*/,
                  DWORD /*pitchAndFamily*/, LPCWSTR faceName) {
  if (weight < 0 || weight > 1000) return nullptr;
  Object* o = nullptr;
  HGDIOBJ h = NewObject(Kind::Font, &o);
  if (h) o->font.face = MakeFace(height, weight, italic, underline, strikeOut, faceName);
  return static_cast<HFONT>(h);
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc && !LookupDc(dc)) return nullptr;
  MakeStock();
  HGDIOBJ bitmap = Handles().stockBitmap;
  return NewDc(true, Lookup(bitmap, Kind::Bitmap)->bitmap.surface, bitmap);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!LookupDc(dc) || width <= 0 || height <= 0) return nullptr;
  if (width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
  if (int64_t{width} * height > kMaxBitmapPixels) return nullptr;
  Object* o = nullptr;
  HGDIOBJ h = NewObject(Kind::Bitmap, &o);
  if (!h) return nullptr;
  o->bitmap.width = width;
  o->bitmap.height = height;
  o->bitmap.recording = NewRecording(width, height);
  return static_cast<HBITMAP>(h);
}

// ---- Selecting and deleting ----------------------------------------------------------------
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  Dc* d = LookupDc(dc);
  Object* o = LookupAny(object);
  if (!d || !o) return nullptr;
  switch (o->kind) {
    case Kind::Brush: return Swap(d->brush, object, *o);
    case Kind::Pen: return Swap(d->pen, object, *o);
    case Kind::Font: return Swap(d->font, object, *o);
    case Kind::Bitmap: return SelectBitmap(*d, object, *o);
    case Kind::Dc:
    case Kind::Free: return nullptr;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  Object* o = LookupAny(object);
  if (!o || o->kind == Kind::Dc) return FALSE;
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;
  ReleaseObject(object, *o);
  return TRUE;
}

BOOL DeleteDC(HDC dc) {
  Dc* d = LookupDc(dc);
  if (!d || !d->memory) return FALSE;  // a window's DC belongs to its paint
  ReleaseDc(dc, *d);
  return TRUE;
}

int SetBkMode(HDC dc, int mode) {
  Dc* d = LookupDc(dc);
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(d->bkMode, mode);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  Dc* d = LookupDc(dc);
  if (!d) return 0xFFFFFFFF;  // CLR_INVALID
  return std::exchange(d->textColor, color & 0xFFFFFF);
}

// ---- The layer's own entry points -------------------------------------------------------------
namespace w32 {

namespace {
double gLargestScale = 1;
}  // namespace

double gdi::LargestScale() { return gLargestScale; }

HDC CreateSurfaceDc(cairo_surface_t* target, RetainedPicture* picture, double scale) {
  if (!target || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) return nullptr;
  HDC dc = NewDc(false, target, nullptr);
  if (Dc* d = LookupDc(dc)) {
    d->picture = picture;
    d->scale = std::isfinite(scale) ? std::clamp(scale, 1.0, 4.0) : 1.0;
    gLargestScale = std::max(gLargestScale, d->scale);
  }
  return dc;
}

void DestroySurfaceDc(HDC dc) {
  Dc* d = LookupDc(dc);
  if (d && !d->memory) ReleaseDc(dc, *d);
}

void ResetGdi() {
  HandleTable& table = Handles();
  for (size_t i = 0; i < table.slots.size(); ++i) {
    Object& o = table.slots[i];
    if (o.kind != Kind::Dc) continue;
    ReleaseDc(static_cast<HDC>(EncodeHandle(i, o.kind, o.generation)), o.dc);
  }
  for (size_t i = 0; i < table.slots.size(); ++i) {
    Object& o = table.slots[i];
    if (o.kind == Kind::Free || o.stock) continue;
    o.selections = 0;
    ReleaseObject(EncodeHandle(i, o.kind, o.generation), o);
  }
  ForgetLayouts();
}

}  // namespace w32
