// The GDI seams.
//
// Implements: LiveGdiObjects, the draw log (StartDrawLog, TakeDrawLog,
// StopDrawLog) as the layer's draw hook, and the replay check
// (StartReplayCheck, ReplayCheckResult, StopReplayCheck) as its replay hook.
// Limits: the log describes each call with the DC's pen, brush, font and
// text colour at the time of the call; the check replays every copied frame
// in full with cold caches, so it is slow.
#include <cairo.h>

#include <cstdio>
#include <utility>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/hooks.h"
#include "platform/linux/testing/seams_internal.h"
#include "platform/linux/testing/testing.h"

using namespace w32::gdi;

namespace win32_testing {
namespace {

std::vector<DrawOp>& Log() {
  static std::vector<DrawOp> log;
  return log;
}

struct Checker {
  ReplayCheck found;
};

Checker& Check() {
  static Checker checker;
  return checker;
}

void Outline(DrawOp& op, const Pen& pen) {
  op.outlined = !pen.null;
  op.pen = pen.color;
  op.penWidth = pen.width;
}

void Logged(const w32::DrawCall& call) {
  using What = w32::DrawCall::What;
  Dc* dc = LookupDc(call.dc);
  if (!dc) return;
  DrawOp op;
  op.rect = call.rect;
  op.dc = call.dc;
  switch (call.what) {
    case What::Fill:
      op.kind = DrawKind::Fill;
      if (Object* b = Lookup(call.brush, Kind::Brush)) {
        op.filled = !b->brush.null;
        op.fill = b->brush.color;
      }
      break;
    case What::RoundRect:
    case What::Ellipse:
      op.kind = call.what == What::RoundRect ? DrawKind::RoundRect : DrawKind::Ellipse;
      op.cornerWidth = call.cornerWidth;
      op.cornerHeight = call.cornerHeight;
      op.filled = !DcBrush(*dc).null;
      op.fill = DcBrush(*dc).color;
      Outline(op, DcPen(*dc));
      break;
    case What::Line:
      op.kind = DrawKind::Line;
      Outline(op, DcPen(*dc));
      break;
    case What::Text: {
      op.kind = DrawKind::Text;
      const FontFace& face = *DcFontObject(*dc).font.face;
      op.text.assign(call.text, call.length);
      op.fontSize = face.emSize;
      op.fontWeight = face.weight;
      op.textColor = dc->textColor;
      op.format = call.format;
      break;
    }
    case What::Blit: op.kind = DrawKind::Blit; break;
  }
  Log().push_back(std::move(op));
}

// A full replay of the list with cold caches and no shortcut: every layout
// shaped, every glyph mask rasterised and every figure planned anew, no
// mask made from an earlier one, every entry drawn whole. The kept caches
// are left as they were, so the check changes nothing that follows.
cairo_surface_t* ColdReplay(const Recording& r) {
  cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.width, r.height);
  w32::TestHooks().coldCaches = true;
  ReplayPlainly(full, r, {0, 0, r.width, r.height});
  ForgetLayouts();
  ForgetPlans();
  w32::TestHooks().coldCaches = false;
  return full;
}

// The picture a replay left, partial or whole, against a cold full replay
// of the same list.
void Checked(cairo_surface_t* s, const Recording& r, bool partial) {
  Checker& c = Check();
  c.found.frames++;
  c.found.partial += partial ? 1 : 0;
  cairo_surface_t* full = ColdReplay(r);
  const PixelRows shown = OpenPixels(s), replayed = OpenPixels(full);
  for (int y = 0; y < r.height; ++y) {
    const uint32_t* rowA = shown.Row(y);
    const uint32_t* rowB = replayed.Row(y);
    for (int x = 0; x < r.width; ++x) {
      if (((rowA[x] ^ rowB[x]) & 0xFFFFFF) == 0) continue;
      if (c.found.mismatches++ == 0) {
        char line[128];
        std::snprintf(line, sizeof line, "frame %llu pixel (%d, %d): %06x, full replay %06x",
                      static_cast<unsigned long long>(c.found.frames), x, y,
                      unsigned(rowA[x] & 0xFFFFFF), unsigned(rowB[x] & 0xFFFFFF));
        c.found.first = line;
      }
      y = r.height;
      break;
    }
  }
  cairo_surface_destroy(full);
}

}  // namespace

int LiveGdiObjects() { return w32::gdi::LiveObjects(); }

void StartDrawLog() {
  Log().clear();
  w32::TestHooks().drawn = Logged;
}

std::vector<DrawOp> TakeDrawLog() { return std::exchange(Log(), {}); }

void StopDrawLog() {
  w32::TestHooks().drawn = nullptr;
  Log().clear();
}

void StartReplayCheck() {
  Check() = {};
  w32::TestHooks().replayed = Checked;
}

ReplayCheck ReplayCheckResult() { return Check().found; }

void StopReplayCheck() {
  w32::TestHooks().replayed = nullptr;
  Check() = {};
}

void ResetGdiSeams() {
  StopDrawLog();
  StopReplayCheck();
}

}  // namespace win32_testing
