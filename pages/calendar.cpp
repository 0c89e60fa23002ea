// Calendar page: one month under a localised title, month steps, today and
// day selection. The selected date is always (shownYear, shownMonth, selectedDay).
#include "pages/calendar.h"

#include <algorithm>

#include "render/kit.h"
#include "time/calendar_math.h"
#include "time/clock_format.h"

namespace {

// The index is the grid column, so the order has to match the numbering of DayOfWeek, whose result
// PaintCalendar uses as the first day's column. PaintDay's weekend panels rely on columns 0 and 6
// too.
constexpr const WCHAR* WeekdayNames[7] = {L"SUN", L"MON", L"TUE", L"WED", L"THU", L"FRI", L"SAT"};

void ShowToday(CalendarState& cal) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  cal.shownYear = now.wYear;
  cal.shownMonth = now.wMonth;
  cal.selectedDay = now.wDay;
}

// A day carried by a click was resolved against the last paint, which may
// have shown another month: only a day of the month shown now is taken.
void SelectDay(CalendarState& cal, int32_t day) {
  if (day >= 1 && day <= DaysInMonth(cal.shownYear, cal.shownMonth)) cal.selectedDay = day;
}

void PaintTitle(HDC dc, const CalendarState& cal, int W) {
  SYSTEMTIME first{};
  first.wYear = static_cast<WORD>(cal.shownYear);
  first.wMonth = static_cast<WORD>(cal.shownMonth);
  // Day 1 exists in every month, so the date given to the formatter is valid whatever day is
  // selected.
  first.wDay = 1;
  WCHAR title[80] = {};
  FormatLocalDate(title, first, L"MMMM yyyy");
  DrawLabel(dc, title, RECT{277, 145, W - 63, 198}, 30, 700, ColorTextPrimary, TextLeft);
}

void PaintHeader(HDC dc, const CalendarState& cal, int W, int cw) {
  PaintTitle(dc, cal, W);
  DrawButton(dc, RECT{W - 62, 151, W + 28, 192}, L"PREV", Action::CalendarPrevMonth, 0, false);
  DrawButton(dc, RECT{W + 39, 151, W + 129, 192}, L"TODAY", Action::CalendarToday, 0, true);
  DrawButton(dc, RECT{W + 140, 151, W + 222, 192}, L"NEXT", Action::CalendarNextMonth, 0, false);
  DrawRule(dc, 269, 212, W + 221, 212, ColorBorder);
  for (int k = 0; k < 7; ++k) {
    DrawLabel(dc, WeekdayNames[k], RECT{268 + k * cw, 231, 268 + (k + 1) * cw, 271}, 13, 700,
              ColorAccentBright, TextCentered);
  }
}

// p is the cell's position counted from 0, including the blanks before the 1st. In a month
// starting in column 2, day 18 has p = 19, which is row 2, column 5.
void PaintDay(HDC dc, const CalendarState& cal, const SYSTEMTIME& today, int d, int p, int cw,
              int rh) {
  const int row = p / 7;
  const int column = p % 7;
  // The differing offsets leave gaps between neighbours: 10 across (263 to 273) and 6 down (274 to
  // 280).
  const RECT cell{273 + column * cw, 280 + row * rh, 263 + (column + 1) * cw, 274 + (row + 1) * rh};
  const bool selected = d == cal.selectedDay;
  const bool isToday =
      d == today.wDay && cal.shownMonth == today.wMonth && cal.shownYear == today.wYear;
  // The order sets the precedence: selection over today, today over weekend. Other weekdays get no
  // panel of their own.
  if (selected) {
    FillRoundPanel(dc, cell, ColorAccent, ColorAccent, 12);
  } else if (isToday) {
    FillRoundPanel(dc, cell, ColorPanel, ColorAccent, 12);
  } else if (column == 0 || column == 6) {
    FillRoundPanel(dc, cell, ColorPanel, ColorPanel, 12);
  }
  WCHAR number[8] = {};
  FormatText(number, L"%d", d);
  DrawLabel(dc, number, cell, 19, selected ? 700 : 600,
            selected ? ColorAppBackground : ColorTextPrimary, TextCentered);
  // The region carries the day number alone, without its month, which is why SelectDay checks it
  // again.
  RegisterRegion(cell, Action::CalendarSelectDay, d);
}

}  // namespace

void InitCalendar(CalendarState& cal, const SYSTEMTIME& local) {
  cal.shownYear = local.wYear;
  cal.shownMonth = local.wMonth;
  cal.selectedDay = local.wDay;
}

// Wraps across one year end only, so delta must be -1 or 1.
void StepCalendarMonth(CalendarState& cal, int32_t delta) {
  cal.shownMonth += delta;
  if (cal.shownMonth > 12) {
    cal.shownMonth = 1;
    ++cal.shownYear;
  } else if (cal.shownMonth < 1) {
    cal.shownMonth = 12;
    --cal.shownYear;
  }
  cal.shownYear = std::clamp(cal.shownYear, 1601, 9999);
  // Comes after the year is settled, since the length of February depends on it. From 31 January a
  // step forward in 2026 selects 28 February, and stepping back leaves 28 selected.
  cal.selectedDay = std::min(cal.selectedDay, DaysInMonth(cal.shownYear, cal.shownMonth));
}

void ApplyCalendarAction(CalendarState& cal, Action action, int32_t argument) {
  switch (action) {
    case Action::CalendarPrevMonth: StepCalendarMonth(cal, -1); break;
    case Action::CalendarNextMonth: StepCalendarMonth(cal, 1); break;
    case Action::CalendarToday: ShowToday(cal); break;
    case Action::CalendarSelectDay: SelectDay(cal, argument); break;
    default: break;
  }
}

void PaintCalendar(HDC dc, int W, int H, const CalendarState& cal) {
  const int cw = (W - 46) / 7;
  // Six rows are needed at worst: a 31-day month starting in column 6 ends at position 36, in row
  // 5. H = 686 gives 461 / 6 = 76 per row; on low pages the minimum of 45 applies.
  const int rh = std::max((H - 225) / 6, 45);
  FillRoundPanel(dc, RECT{245, 125, W + 245, H + 125}, ColorCard, ColorBorder, 19);
  PaintHeader(dc, cal, W, cw);

  SYSTEMTIME today{};
  // Read once per paint, so all cells are compared with the same date even around midnight.
  GetLocalTime(&today);
  const int first = DayOfWeek(cal.shownYear, cal.shownMonth, 1);
  const int n = DaysInMonth(cal.shownYear, cal.shownMonth);
  for (int d = 1; d <= n; ++d) PaintDay(dc, cal, today, d, first + d - 1, cw, rh);

  WCHAR footer[110] = {};
  FormatText(footer, L"SELECTED DATE:  %04d-%02d-%02d", cal.shownYear, cal.shownMonth,
             cal.selectedDay);
  DrawLabel(dc, footer, RECT{275, H + 70, W + 215, H + 106}, 16, 600, ColorTextMuted, TextLeft);
}
