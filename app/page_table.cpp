/*
 * Connects the pages, which take their state as parameters, to the global gApp. Each adapter
 * passes its page's part of gApp to that page's painter or action function, so the table can hold
 * plain function pointers of one signature. A click's code is matched against the inclusive action
 * ranges in the table, and the first entry that has an apply function and contains the code
 * receives it.
 */
#include "app/page_table.h"

#include "app/app_state.h"
#include "pages/dashboard.h"
#include "pages/world_clocks.h"

namespace {

void PaintDashboardPage(HDC dc, int W, int H) {
  PaintDashboard(dc, W, H, gApp.use24Hour, gApp.alwaysOnTop);
}
void PaintWorldClocksPage(HDC dc, int W, int H) {
  PaintWorldClocks(dc, W, H, gApp.zones, gApp.use24Hour);
}
void PaintStopwatchPage(HDC dc, int W, int H) { PaintStopwatch(dc, W, H, gApp.stopwatch); }
void PaintCountdownPage(HDC dc, int W, int H) { PaintCountdown(dc, W, H, gApp.countdown); }
void PaintAlarmsPage(HDC dc, int W, int H) { PaintAlarms(dc, W, H, gApp.alarms, gApp.use24Hour); }
void PaintCalendarPage(HDC dc, int W, int H) { PaintCalendar(dc, W, H, gApp.calendar); }

// The four apply adapters pass the action and its argument on unchanged and unchecked. They do not
// invalidate the window; HandleAction does so after they return.
void ApplyStopwatch(Action action, int32_t argument) {
  ApplyStopwatchAction(gApp.stopwatch, action, argument);
}
void ApplyCountdown(Action action, int32_t argument) {
  ApplyCountdownAction(gApp.countdown, action, argument);
}
void ApplyAlarm(Action action, int32_t argument) {
  ApplyAlarmAction(gApp.alarms, action, argument);
}
void ApplyCalendar(Action action, int32_t argument) {
  ApplyCalendarAction(gApp.calendar, action, argument);
}

}  // namespace

// The dashboard's buttons and the navigation carry the shell's own actions.
const PageTable AppPages = {
    {L"DASHBOARD", L"Your time, beautifully presented", PaintDashboardPage, Action::SelectPage,
     Action::SelectPage, nullptr},
    {L"WORLD CLOCKS", L"Nine cities. One moment in time", PaintWorldClocksPage, Action::SelectPage,
     Action::SelectPage, nullptr},
    {L"STOPWATCH", L"Precision timing with lap history", PaintStopwatchPage,
     Action::StopwatchStartPause, Action::StopwatchReset, ApplyStopwatch},
    {L"COUNTDOWN", L"Focus sessions and countdowns", PaintCountdownPage, Action::CountdownPreset,
     Action::CountdownReset, ApplyCountdown},
    {L"ALARMS", L"Simple daily reminders", PaintAlarmsPage, Action::AlarmHourDown,
     Action::AlarmScroll, ApplyAlarm},
    {L"CALENDAR", L"Navigate dates and plan ahead", PaintCalendarPage, Action::CalendarPrevMonth,
     Action::CalendarSelectDay, ApplyCalendar},
};

// Reads currentPage at paint time, so a page selected by a click appears with the next repaint.
void PaintAppFrame(HDC dc, int32_t w, int32_t h) {
  PaintFrame(dc, w, h, AppPages, gApp.currentPage);
}
