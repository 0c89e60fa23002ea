// Paints one page straight into a memory DC with the draw log on, so tests can
// read back what was drawn and which regions were registered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/linux/testing/testing.h"

namespace page_painting {

using win32_testing::DrawKind;
using win32_testing::DrawOp;

// Runs a page painter against an off-screen bitmap and keeps copies of the draw operations and the
// hit regions it left behind. The lookup helpers search those copies by text, rectangle or action
// and return pointers into them, so a Painted has to outlive what is found in it. The fixture
// gives each test a fresh global state, which matters because painting goes through gApp.
struct Painted {
  std::vector<DrawOp> ops;
  std::vector<HitRegion> regions;
};

using Painter = void (*)(HDC, int, int);

inline Painted Paint(Painter painter, int W, int H) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, W + 272, H + 152);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // Emptied first so that the copy taken below holds just what this painter registers.
  gApp.hitRegions.clear();
  win32_testing::StartDrawLog();
  painter(dc, W, H);
  Painted out{win32_testing::TakeDrawLog(), gApp.hitRegions};
  win32_testing::StopDrawLog();
  // GDI will not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

inline std::vector<const DrawOp*> Texts(const Painted& p, const std::wstring& text) {
  std::vector<const DrawOp*> found;
  for (const DrawOp& op : p.ops) {
    if (op.kind == DrawKind::Text && op.text == text) found.push_back(&op);
  }
  return found;
}

// Gives the first match in drawing order, or null when the text was not drawn. Called on a
// temporary Painted, the pointer is good only for a null check within the same expression.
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
  // The last panel drawn over the rectangle is the one left visible, so its fill decides.
  return !panels.empty() && panels.back()->fill == ColorAccent;
}

inline std::string Str(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Fresh state, headless layer and a fake clock at a known local time.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32_testing::ResetLayer();
    win32_testing::UseHeadless();
    gApp = AppState{};
    win32_testing::UseFakeClock(win32_testing::UtcMs(2026, 3, 5, 13, 5, 0), "UTC", 1000000);
    win32_testing::OverrideLocale("en_US");
  }
  void TearDown() override {
    ClearFontCache();
    win32_testing::ResetLayer();
  }
};

}  // namespace page_painting
