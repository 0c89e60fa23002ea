// Calendar page: one month, month steps, today and day selection.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "render/page_action.h"

struct CalendarState {
  int32_t shownYear = 0;    // year of the month shown; today's at window creation
  int32_t shownMonth = 1;   // 1 to 12
  int32_t selectedDay = 1;  // 1 to DaysInMonth(shownYear, shownMonth)
};

// Start values from the local time at window creation.
void InitCalendar(CalendarState& cal, const SYSTEMTIME& local);
void StepCalendarMonth(CalendarState& cal, int32_t delta);
// Effects of Action::CalendarPrevMonth to Action::CalendarSelectDay.
void ApplyCalendarAction(CalendarState& cal, Action action, int32_t argument);
void PaintCalendar(HDC dc, int W, int H, const CalendarState& cal);
