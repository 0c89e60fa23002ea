/*
 * Paints the dashboard afresh from the system clock on each call and keeps no state between
 * paints. PaintDashboard reads the local time once, turns it and the content size into a
 * DashboardLayout, and hands that to one painter per card, so positions and date figures agree
 * across the page. Backgrounds must be painted before the contents that lie on them. The buttons
 * carry an Action and an argument; nothing here changes the clock format, the window band or the
 * page.
 */
#include "pages/dashboard.h"

#include <algorithm>
#include <cstdint>

#include "render/analog_clock.h"
#include "render/kit.h"
#include "time/calendar_math.h"
#include "time/clock_format.h"

namespace {

// Layout values of one paint, from the content size and the local date.
struct DashboardLayout {
  int32_t mainHeight;   // height of the main card
  int32_t clockRadius;  // 115 to 137
  int32_t textLeft;     // left edge of the text column beside the clock
  int32_t timeSize;     // pixel size of the digital time
  int32_t cardTop;      // top of the three lower cards
  int32_t cardWidth;
  int32_t cardBottom;
  int32_t utcSize;    // pixel size of the UTC time
  int32_t toolWidth;  // width of STOPWATCH and of TIMER
  int32_t dayOfYear;
  int32_t daysInYear;
};

// Fields are filled in order of dependence: the main card's height sets the clock radius, which
// sets the text column and so the digit size; the lower cards then take what height is left.
DashboardLayout ComputeLayout(int32_t W, int32_t H, const SYSTEMTIME& local) {
  DashboardLayout l{};
  l.mainHeight = std::clamp(H * 55 / 100, 340, 420);
  // Heights of 340 to 420 give 115 to 155 here, and the cap at 137 keeps the clock from crowding
  // the text column.
  l.clockRadius = std::min((l.mainHeight - 110) / 2, 137);
  // The clock's right edge is at 2 * radius + 285, so this leaves a gap of 50 pixels.
  l.textLeft = 2 * l.clockRadius + 335;
  // Sized to the width left for the text: W = 900 with radius 137 starts the column at 609,
  // leaving 511 pixels and a size of 73.
  l.timeSize = std::clamp((W + 220 - l.textLeft) / 7, 44, 90);
  l.cardTop = l.mainHeight + 144;
  // The 32 is the two gaps of 16 between three cards.
  l.cardWidth = (W - 32) / 3;
  // With enough height the cards end at H + 124 whatever the main card takes; a short window keeps
  // them 145 tall.
  l.cardBottom = l.cardTop + std::max(H - l.mainHeight - 20, 145);
  l.utcSize = std::clamp(l.cardWidth / 6, 29, 43);
  // The 46 is 18 pixels of inset on each side plus the gap of 10 between the buttons, so the pair
  // ends flush with the wide button below.
  l.toolWidth = (l.cardWidth - 46) / 2;
  l.dayOfYear = DayOfYear(local.wYear, local.wMonth, local.wDay);
  l.daysInYear = IsLeapYear(local.wYear) ? 366 : 365;
  return l;
}

void PaintMainCard(HDC dc, int32_t W, const DashboardLayout& l, const SYSTEMTIME& local,
                   bool use24Hour, bool alwaysOnTop) {
  FillRoundPanel(dc, {245, 125, W + 245, l.mainHeight + 125}, ColorCard, ColorBorder, 20);
  DrawLabel(dc, L"PRECISION LOCAL CLOCK", {273, 146, W + 223, 172}, 13, 700, ColorAccentBright,
            TextLeft);
  DrawAnalogClock(dc, l.clockRadius + 285, l.clockRadius + 180, l.clockRadius, local);

  WCHAR digits[64] = {};
  FormatText(digits, L"%02d:%02u:%02u", DisplayHour(local.wHour, use24Hour), local.wMinute,
             local.wSecond);
  DrawLabel(dc, digits, {l.textLeft, 235, W + 220, 335}, l.timeSize, 700, ColorTextPrimary,
            TextLeft);
  // In 24-hour form the hour is unambiguous, so the half of the day is left out.
  if (!use24Hour) {
    DrawLabel(dc, DayHalf(local.wHour, use24Hour), {l.textLeft + 5, 328, W + 215, 357}, 19, 700,
              ColorAccentBright, TextLeft);
  }

  WCHAR date[128] = {};
  FormatLocalDate(date, local, L"dddd, MMMM d, yyyy");
  // A short main card raises the buttons into the date's line; the date then ends where they begin.
  int32_t dateTop = std::min(373, l.mainHeight + 27);
  DrawLabel(dc, date, {l.textLeft, dateTop, W + 220, dateTop + 36}, 20, 400, ColorTextMuted,
            TextLeft);

  int32_t top = l.mainHeight + 63;
  int32_t bottom = l.mainHeight + 102;
  // The label names the format in force, not the one a press switches to, and the button is drawn
  // selected in both.
  DrawButton(dc, {l.textLeft, top, l.textLeft + 154, bottom}, use24Hour ? L"24-HOUR" : L"12-HOUR",
             Action::ToggleClockFormat, 0, true);
  DrawButton(dc, {l.textLeft + 166, top, l.textLeft + 346, bottom}, L"ALWAYS ON TOP",
             Action::ToggleAlwaysOnTop, 0, alwaysOnTop);
}

// Paints only the three backgrounds, so it has to run before the painters of the card contents,
// which would otherwise be covered.
void PaintLowerCards(HDC dc, const DashboardLayout& l) {
  for (int32_t i = 0; i < 3; ++i) {
    int32_t left = 245 + i * (l.cardWidth + 16);
    FillRoundPanel(dc, {left, l.cardTop, left + l.cardWidth, l.cardBottom}, ColorCard, ColorBorder,
                   18);
  }
}

void PaintUtcCard(HDC dc, const DashboardLayout& l) {
  SYSTEMTIME utc = {};
  // Read separately from the local time, so the two clocks on the page can differ by a second when
  // a paint straddles a tick.
  GetSystemTime(&utc);
  int32_t top = l.cardTop;
  int32_t w = l.cardWidth;
  DrawLabel(dc, L"UNIVERSAL TIME", {265, top + 17, w + 230, top + 43}, 13, 700, ColorAccentBright,
            TextLeft);
  WCHAR text[64] = {};
  FormatText(text, L"%02u:%02u:%02u", utc.wHour, utc.wMinute, utc.wSecond);
  DrawLabel(dc, text, {264, top + 55, w + 230, top + 110}, l.utcSize, 700, ColorTextPrimary,
            TextLeft);
  DrawLabel(dc, L"UTC  /  GLOBAL REFERENCE", {265, top + 115, w + 235, top + 141}, 12, 400,
            ColorTextMuted, TextLeft);
}

void PaintProgressCard(HDC dc, const DashboardLayout& l) {
  int32_t top = l.cardTop;
  // Both edges sit 20 pixels inside the middle card, which makes the track cardWidth - 40 wide.
  int32_t left = l.cardWidth + 281;
  int32_t right = 2 * l.cardWidth + 241;
  DrawLabel(dc, L"YEAR PROGRESS", {left, top + 17, 2 * l.cardWidth + 246, top + 43}, 13, 700,
            ColorAccentBright, TextLeft);
  WCHAR day[48] = {};
  FormatText(day, L"DAY %03d", l.dayOfYear);
  DrawLabel(dc, day, {left, top + 55, right, top + 110}, 39, 700, ColorTextPrimary, TextLeft);
  FillRoundPanel(dc, {left, top + 121, right, top + 130}, ColorBorder, ColorBorder, 7);
  // The current day counts as elapsed: the last day fills the whole track.
  int32_t fill = left + ((l.cardWidth - 40) * l.dayOfYear) / l.daysInYear;
  FillRoundPanel(dc, {left, top + 121, fill, top + 130}, ColorAccent, ColorAccent, 7);
}

void PaintToolsCard(HDC dc, const DashboardLayout& l) {
  int32_t top = l.cardTop;
  int32_t left = 2 * l.cardWidth + 295;
  DrawLabel(dc, L"TIME TOOLS", {2 * l.cardWidth + 297, top + 17, 3 * l.cardWidth + 262, top + 43},
            13, 700, ColorAccentBright, TextLeft);
  // The three buttons share one action; the argument is the target page.
  DrawButton(dc, {left, top + 57, left + l.toolWidth, top + 101}, L"STOPWATCH", Action::SelectPage,
             static_cast<int32_t>(Page::Stopwatch), false);
  DrawButton(dc, {left + 10 + l.toolWidth, top + 57, left + 10 + 2 * l.toolWidth, top + 101},
             L"TIMER", Action::SelectPage, static_cast<int32_t>(Page::Countdown), false);
  DrawButton(dc, {left, top + 112, 3 * l.cardWidth + 259, top + 151}, L"OPEN WORLD CLOCKS",
             Action::SelectPage, static_cast<int32_t>(Page::WorldClocks), false);
}

}  // namespace

void PaintDashboard(HDC dc, int W, int H, bool use24Hour, bool alwaysOnTop) {
  SYSTEMTIME local = {};
  GetLocalTime(&local);
  DashboardLayout layout = ComputeLayout(W, H, local);
  PaintMainCard(dc, W, layout, local, use24Hour, alwaysOnTop);
  PaintLowerCards(dc, layout);
  PaintUtcCard(dc, layout);
  PaintProgressCard(dc, layout);
  PaintToolsCard(dc, layout);
}
