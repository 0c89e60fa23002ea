/*
 * Composes the whole window for one paint. PaintFrame empties the hit regions, fills the
 * background, then draws the sidebar, the header and finally the page's own content through its
 * paint pointer. Sidebar entries register their click areas as they are drawn, so what is
 * clickable matches what was last painted.
 */
#include "render/frame.h"

#include "render/kit.h"

namespace {

void PaintLogo(HDC dc) {
  FillSolid(dc, {0, 0, 215, 5}, ColorAccent);
  FillRoundPanel(dc, {25, 35, 67, 77}, ColorAccent, ColorAccent, 12);
  DrawLabel(dc, L"M", {25, 34, 67, 77}, 24, 700, ColorAppBackground, TextCentered);
  DrawLabel(dc, L"MARBELQUIST", {79, 35, 207, 56}, 15, 700, ColorTextPrimary, TextLeft);
  DrawLabel(dc, L"CLOCK  /  v2.0", {79, 54, 207, 74}, 12, 600, ColorAccentBright, TextLeft);
  DrawRule(dc, 20, 95, 195, 95, ColorBorder);
}

void PaintNavEntry(HDC dc, const WCHAR* title, int32_t i, bool selected) {
  // Rows repeat every 57 pixels and are 44 high, leaving a gap of 13: entry 0 spans 121 to 165,
  // entry 5 spans 406 to 450.
  int32_t t = 121 + 57 * i;
  int32_t b = t + 44;
  if (selected) {
    FillRoundPanel(dc, {14, t, 201, b}, ColorPanel, ColorBorder, 12);
    FillSolid(dc, {14, t + 8, 18, t + 36}, ColorAccent);
  }
  DrawLabel(dc, title, {30, t, 195, b}, 13, selected ? 700 : 600,
            selected ? ColorTextPrimary : ColorTextMuted, TextLeft);
  // The selected entry is registered too, and i returns as the action's argument, so it must stay
  // the page's index.
  RegisterRegion({14, t, 201, b}, Action::SelectPage, i);
}

void PaintFooter(HDC dc, int32_t h) {
  DrawRule(dc, 20, h - 117, 195, h - 117, ColorBorder);
  DrawLabel(dc, L"LOCAL  /  OFFLINE", {25, h - 103, 203, h - 75}, 11, 600, ColorStatusGreen,
            TextLeft);
  DrawLabel(dc, L"NO ACCOUNT REQUIRED", {25, h - 78, 203, h - 54}, 10, 400, ColorTextMuted,
            TextLeft);
  DrawLabel(dc, L"MARBELQUIST SOFTWARE", {25, h - 42, 203, h - 18}, 10, 600, ColorTextMuted,
            TextLeft);
}

}  // namespace

void PaintSidebar(HDC dc, int32_t h, const PageTable& pages, Page current) {
  FillSolid(dc, {0, 0, 215, h}, ColorSidebar);
  PaintLogo(dc);
  for (int32_t i = 0; i < PageCount; ++i) {
    PaintNavEntry(dc, pages[i].title, i, i == static_cast<int32_t>(current));
  }
  PaintFooter(dc, h);
}

void PaintFrame(HDC dc, int32_t w, int32_t h, const PageTable& pages, Page current) {
  // Has to come before any painter runs, since they only append; otherwise regions of earlier
  // paints would pile up.
  gRender.hitRegions.clear();
  FillSolid(dc, {0, 0, w, h}, ColorAppBackground);
  PaintSidebar(dc, h, pages, current);
  const PageEntry& page = pages[static_cast<int32_t>(current)];
  DrawLabel(dc, page.title, {245, 25, w - 27, 67}, 30, 700, ColorTextPrimary, TextLeft);
  DrawLabel(dc, page.subtitle, {245, 67, w - 27, 95}, 14, 400, ColorTextMuted, TextLeft);
  DrawRule(dc, 245, 105, w - 27, 105, ColorBorder);
  // Leaves a margin of 27 right and below: a 1000 x 700 client gives 728 x 548.
  page.paint(dc, w - 272, h - 152);
}
