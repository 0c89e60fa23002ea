#include "render/frame.h"

#include "app/app_state.h"
#include "pages/dashboard.h"
#include "pages/world_clocks.h"
#include "render/kit.h"

namespace {

struct PageText {
  const WCHAR* title;  // also the navigation entry's label
  const WCHAR* subtitle;
};

constexpr PageText PageTexts[] = {
    {L"DASHBOARD", L"Your time, beautifully presented"},
    {L"WORLD CLOCKS", L"Nine cities. One moment in time"},
    {L"STOPWATCH", L"Precision timing with lap history"},
    {L"COUNTDOWN", L"Focus sessions and countdowns"},
    {L"ALARMS", L"Simple daily reminders"},
    {L"CALENDAR", L"Navigate dates and plan ahead"},
};

constexpr int32_t PageCount = 6;

void PaintLogo(HDC dc) {
  FillSolid(dc, {0, 0, 215, 5}, ColorAccent);
  FillRoundPanel(dc, {25, 35, 67, 77}, ColorAccent, ColorAccent, 12);
  DrawLabel(dc, L"M", {25, 34, 67, 77}, 24, 700, ColorAppBackground, TextCentered);
  DrawLabel(dc, L"MARBELQUIST", {79, 35, 207, 56}, 15, 700, ColorTextPrimary, TextLeft);
  DrawLabel(dc, L"CLOCK  /  v2.0", {79, 54, 207, 74}, 12, 600, ColorAccentBright, TextLeft);
  DrawRule(dc, 20, 95, 195, 95, ColorBorder);
}

void PaintNavEntry(HDC dc, int32_t i) {
  int32_t t = 121 + 57 * i;
  int32_t b = t + 44;
  bool selected = i == static_cast<int32_t>(gApp.currentPage);
  if (selected) {
    FillRoundPanel(dc, {14, t, 201, b}, ColorPanel, ColorBorder, 12);
    FillSolid(dc, {14, t + 8, 18, t + 36}, ColorAccent);
  }
  DrawLabel(dc, PageTexts[i].title, {30, t, 195, b}, 13, selected ? 700 : 600,
            selected ? ColorTextPrimary : ColorTextMuted, TextLeft);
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

void PaintPage(HDC dc, int32_t W, int32_t H) {
  switch (gApp.currentPage) {
    case Page::Dashboard: PaintDashboard(dc, W, H); return;
    case Page::WorldClocks: PaintWorldClocks(dc, W, H); return;
    case Page::Stopwatch: PaintStopwatch(dc, W, H); return;
    case Page::Countdown: PaintCountdown(dc, W, H); return;
    case Page::Alarms: PaintAlarms(dc, W, H); return;
    case Page::Calendar: PaintCalendar(dc, W, H); return;
  }
}

}  // namespace

void PaintSidebar(HDC dc, int32_t h) {
  FillSolid(dc, {0, 0, 215, h}, ColorSidebar);
  PaintLogo(dc);
  for (int32_t i = 0; i < PageCount; ++i) PaintNavEntry(dc, i);
  PaintFooter(dc, h);
}

void PaintFrame(HDC dc, int32_t w, int32_t h) {
  gApp.hitRegions.clear();
  FillSolid(dc, {0, 0, w, h}, ColorAppBackground);
  PaintSidebar(dc, h);
  const PageText& page = PageTexts[static_cast<int32_t>(gApp.currentPage)];
  DrawLabel(dc, page.title, {245, 25, w - 27, 67}, 30, 700, ColorTextPrimary, TextLeft);
  DrawLabel(dc, page.subtitle, {245, 67, w - 27, 95}, 14, 400, ColorTextMuted, TextLeft);
  DrawRule(dc, 245, 105, w - 27, 105, ColorBorder);
  PaintPage(dc, w - 272, h - 152);
}
