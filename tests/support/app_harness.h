// Shared by the app's tests: a clean app and layer per case, an off-screen
// canvas, one page painted with the draw log on, and expected draw-log entries
// written the way the layout tables read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/page_table.h"
#include "platform/linux/testing/testing.h"
#include "render/kit.h"
#include "support/system_time.h"

namespace harness {

namespace wt = win32_testing;
using wt::DrawKind;
using wt::DrawOp;

// The fixture's clock: Wednesday 15 July 2026, 10:20:30 UTC, local zone UTC.
inline int64_t FixtureUtcMs() { return wt::UtcMs(2026, 7, 15, 10, 20, 30); }

// Destroys every window, empties the app and kit state and restores every seam.
inline void ResetAll() {
  ClearFontCache();
  wt::ResetLayer();
  gApp = AppState{};
  gRender = RenderState{};
  wt::UseHeadless();
}

// A fresh app and layer for each case, en_US dates, the fixture's fake clock.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    wt::OverrideLocale("en_US");
    wt::UseFakeClock(FixtureUtcMs(), "UTC", 1000000);
  }
  void TearDown() override {
    wt::StopDrawLog();
    ResetAll();
  }
};

// The main window built the way wWinMain builds it, shown and painted once.
inline HWND OpenMainWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  EXPECT_TRUE(RegisterMainWindowClass(instance));
  HWND window = CreateMainWindow(instance);
  EXPECT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
  wt::RunUntilIdle();
  return window;
}

// A memory DC with a bitmap selected, for calling painters directly.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  Canvas(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, width, height);
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
};

// ---- One page, painted alone -----------------------------------------------------
// The page's painter as the frame calls it, bound to gApp.
inline void PaintPage(HDC dc, Page page, int W, int H) {
  AppPages[static_cast<int>(page)].paint(dc, W, H);
}

struct Painted {
  std::vector<DrawOp> ops;
  std::vector<HitRegion> regions;
};

// The page's content area of W x H painted into a canvas of the client size.
inline Painted Paint(Page page, int W, int H) {
  Canvas canvas(W + 272, H + 152);
  gRender.hitRegions.clear();
  wt::StartDrawLog();
  PaintPage(canvas.dc, page, W, H);
  Painted out{wt::TakeDrawLog(), gRender.hitRegions};
  wt::StopDrawLog();
  return out;
}

inline std::vector<const DrawOp*> Texts(const Painted& p, const std::wstring& text) {
  std::vector<const DrawOp*> found;
  for (const DrawOp& op : p.ops) {
    if (op.kind == DrawKind::Text && op.text == text) found.push_back(&op);
  }
  return found;
}

inline const DrawOp* Text(const Painted& p, const std::wstring& text) {
  std::vector<const DrawOp*> found = Texts(p, text);
  return found.empty() ? nullptr : found.front();
}

// Every text drawn, in drawing order.
inline std::vector<std::wstring> AllTexts(const Painted& p) {
  std::vector<std::wstring> texts;
  for (const DrawOp& op : p.ops) {
    if (op.kind == DrawKind::Text) texts.push_back(op.text);
  }
  return texts;
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The rounded rectangles drawn exactly over r.
inline std::vector<const DrawOp*> PanelsAt(const Painted& p, const RECT& r) {
  std::vector<const DrawOp*> found;
  for (const DrawOp& op : p.ops) {
    if (op.kind == DrawKind::RoundRect && SameRect(op.rect, r)) found.push_back(&op);
  }
  return found;
}

inline const HitRegion* Region(const Painted& p, Action action, int32_t argument) {
  for (const HitRegion& r : p.regions) {
    if (r.action == static_cast<int32_t>(action) && r.argument == argument) return &r;
  }
  return nullptr;
}

inline bool IsSelectedButton(const Painted& p, const RECT& r) {
  std::vector<const DrawOp*> panels = PanelsAt(p, r);
  return !panels.empty() && panels.back()->fill == ColorAccent;
}

inline std::string Str(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// ---- Expected draw-log entries --------------------------------------------------
// Resizes the window's client area, then records one whole repaint of it.
inline std::vector<wt::DrawOp> RepaintAtSize(HWND window, int w, int h) {
  wt::InjectResize(window, w, h);
  wt::RunUntilIdle();
  wt::StartDrawLog();
  InvalidateRect(window, nullptr, FALSE);
  wt::RunUntilIdle();
  return wt::TakeDrawLog();
}

inline wt::DrawOp Fill(RECT rect, COLORREF color) {
  wt::DrawOp op;
  op.kind = wt::DrawKind::Fill;
  op.rect = rect;
  op.filled = true;
  op.fill = color;
  return op;
}

inline wt::DrawOp Panel(RECT rect, COLORREF fill, COLORREF border, int corner) {
  wt::DrawOp op;
  op.kind = wt::DrawKind::RoundRect;
  op.rect = rect;
  op.cornerWidth = corner;
  op.cornerHeight = corner;
  op.filled = true;
  op.fill = fill;
  op.outlined = true;
  op.pen = border;
  op.penWidth = 1;
  return op;
}

inline wt::DrawOp Disc(int cx, int cy, int r, COLORREF color) {
  wt::DrawOp op;
  op.kind = wt::DrawKind::Ellipse;
  op.rect = {cx - r, cy - r, cx + r, cy + r};
  op.filled = true;
  op.fill = color;
  return op;
}

inline wt::DrawOp Line(int x0, int y0, int x1, int y1, COLORREF color, int width = 1) {
  wt::DrawOp op;
  op.kind = wt::DrawKind::Line;
  op.rect = {x0, y0, x1, y1};
  op.outlined = true;
  op.pen = color;
  op.penWidth = width;
  return op;
}

// format is what the painter passes to DrawLabel; the label adds DT_NOPREFIX.
inline wt::DrawOp Label(const std::wstring& text, RECT rect, int size, int weight, COLORREF color,
                        UINT format) {
  wt::DrawOp op;
  op.kind = wt::DrawKind::Text;
  op.rect = rect;
  op.text = text;
  op.fontSize = size;
  op.fontWeight = weight;
  op.textColor = color;
  op.format = format | DT_NOPREFIX;
  return op;
}

// A button as DrawButton draws it: the panel, then its centred label.
inline std::vector<wt::DrawOp> Button(const std::wstring& text, RECT rect, bool selected) {
  if (selected) {
    return {Panel(rect, ColorAccent, ColorAccent, 12),
            Label(text, rect, 14, 600, ColorAppBackground, TextCentered)};
  }
  return {Panel(rect, ColorPanel, ColorBorder, 12),
          Label(text, rect, 14, 600, ColorTextPrimary, TextCentered)};
}

inline std::string Describe(const wt::DrawOp& op) {
  static const char* kinds[] = {"Fill", "RoundRect", "Ellipse", "Line", "Text", "Blit"};
  std::string s = kinds[static_cast<int>(op.kind)];
  s += " (" + std::to_string(op.rect.left) + ", " + std::to_string(op.rect.top) + ", " +
       std::to_string(op.rect.right) + ", " + std::to_string(op.rect.bottom) + ")";
  char colors[96];
  snprintf(colors, sizeof colors, " fill %d:%06X pen %d:%06X/%d corner %d", op.filled, op.fill,
           op.outlined, op.pen, op.penWidth, op.cornerWidth);
  s += colors;
  if (op.kind == wt::DrawKind::Text) {
    s += " \"" + std::string(op.text.begin(), op.text.end()) + "\" " + std::to_string(op.fontSize) +
         "/" + std::to_string(op.fontWeight);
    snprintf(colors, sizeof colors, " colour %06X format %u", op.textColor, op.format);
    s += colors;
  }
  return s;
}

// Compares what matters for the kind of drawing.
inline bool SameOp(const wt::DrawOp& a, const wt::DrawOp& e) {
  if (a.kind != e.kind) return false;
  if (a.rect.left != e.rect.left || a.rect.top != e.rect.top || a.rect.right != e.rect.right ||
      a.rect.bottom != e.rect.bottom) {
    return false;
  }
  switch (e.kind) {
    case wt::DrawKind::Fill: return a.filled && a.fill == e.fill;
    case wt::DrawKind::RoundRect:
      return a.filled && a.fill == e.fill && a.outlined && a.pen == e.pen &&
             a.penWidth == e.penWidth && a.cornerWidth == e.cornerWidth &&
             a.cornerHeight == e.cornerHeight;
    case wt::DrawKind::Ellipse: return a.filled && a.fill == e.fill && !a.outlined;
    case wt::DrawKind::Line: return a.outlined && a.pen == e.pen && a.penWidth == e.penWidth;
    case wt::DrawKind::Text:
      return a.text == e.text && a.fontSize == e.fontSize && a.fontWeight == e.fontWeight &&
             a.textColor == e.textColor && a.format == e.format;
    case wt::DrawKind::Blit: return true;
  }
  return false;
}

// Expects `expected` to appear in `log` starting at `from`, element by element.
inline void ExpectOpsAt(const std::vector<wt::DrawOp>& log, size_t from,
                        const std::vector<wt::DrawOp>& expected) {
  ASSERT_GE(log.size(), from + expected.size()) << "draw log too short";
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(SameOp(log[from + i], expected[i]))
        << "element " << i << "\n  drawn:    " << Describe(log[from + i])
        << "\n  expected: " << Describe(expected[i]);
  }
}

inline void Append(std::vector<wt::DrawOp>& to, const std::vector<wt::DrawOp>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace harness
