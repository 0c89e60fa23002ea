// Page state logic: time texts, minute keys, editor start, month steps, day selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "support/system_time.h"
#ifndef _WIN32
#include "platform/linux/testing/testing.h"  // the fake clock: our Linux layer's seam
#endif

namespace {

using harness::Time;

// The page functions are tested through the global gApp, so each test starts from a fresh AppState
// and does not depend on the order the tests run in.
class PagesLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLayer();
    gApp = AppState{};
  }
  // Resets the layer again on the way out, so a fake clock set by one test cannot reach tests
  // outside this fixture.
  void TearDown() override { ResetLayer(); }
  // Built for Windows these tests run on the real system, with nothing to reset.
  static void ResetLayer() {
#ifndef _WIN32
    win32_testing::ResetLayer();
#endif
  }
};

// Hundredths are cut, not rounded: 1234 ms shows .23, and 59999 ms stays at 59.99 instead of
// turning into a full minute. Hours have at least two digits and grow as needed, up to the
// thirteen that the largest 64-bit count takes.
TEST_F(PagesLogic, StopwatchTimeText) {
  struct Case {
    ULONGLONG ms;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, L"00:00:00.00"},          {1234, L"00:00:01.23"},
      {59999, L"00:00:59.99"},      {3600000, L"01:00:00.00"},
      {360000000, L"100:00:00.00"}, {UINT64_MAX, L"5124095576030:25:51.61"},
  };
  for (const Case& c : cases) {
    WCHAR text[80] = {};
    FormatStopwatchTime(text, 80, c.ms);
    EXPECT_EQ(std::wstring(text), c.text) << c.ms;
  }
}

// A key is year * 100000000 + day of year * 10000 + hour * 100 + minute + 1. For 5 March 2026 at
// 13:05 the day of year is 31 + 28 + 5 = 64, which gives 202600641306. Seconds are left out, so
// the first two rows share one key.
TEST_F(PagesLogic, MinuteKeysAreDistinctPerMinuteAndNeverZero) {
  struct Case {
    SYSTEMTIME time;
    int64_t key;
  };
  // The LL suffix makes the products 64-bit; 2026 * 100000000 already exceeds a 32-bit int.
  const Case cases[] = {
      {Time(2026, 3, 5, 13, 5, 0), 2026LL * 100000000 + 64 * 10000 + 1305 + 1},
      {Time(2026, 3, 5, 13, 5, 59), 2026LL * 100000000 + 64 * 10000 + 1305 + 1},
      {Time(9999, 12, 31, 23, 59), 9999LL * 100000000 + 365 * 10000 + 2359 + 1},
      {Time(65535, 12, 31, 23, 59), 65535LL * 100000000 + 365 * 10000 + 2359 + 1},
      {Time(0, 1, 1, 0, 0), 10001},
  };
  for (const Case& c : cases) EXPECT_EQ(MinuteKey(c.time), c.key) << c.time.wYear;
  EXPECT_NE(MinuteKey(Time(2026, 3, 5, 13, 5)), MinuteKey(Time(2026, 3, 6, 13, 5)));
  EXPECT_NE(MinuteKey(Time(2026, 3, 5, 13, 5)), MinuteKey(Time(2027, 3, 5, 13, 5)));
}

// The hour advances by one and wraps at midnight while the minute stays: 23:40 gives 0:40, not
// 24:40.
TEST_F(PagesLogic, AlarmEditorStartsAtTheNextHourAndTheCurrentMinute) {
  struct Case {
    int hour, minute;
    int wantHour;
  };
  const Case cases[] = {{23, 40, 0}, {23, 59, 0}, {0, 0, 1}, {13, 5, 14}};
  for (const Case& c : cases) {
    InitAlarmEditor(gApp.alarms, Time(2026, 3, 5, c.hour, c.minute));
    EXPECT_EQ(gApp.alarms.editorHour, c.wantHour);
    EXPECT_EQ(gApp.alarms.editorMinute, c.minute);
  }
}

// A step keeps the selected day unless the new month is shorter, then takes that month's last day:
// 31 January becomes 28 February in 2026 and 29 in 2024. At the two ends of the range the month
// still wraps but the year holds, so going back from January 1601 shows December 1601.
TEST_F(PagesLogic, MonthStepsCarryYearsClampDaysAndStayInRange) {
  struct Case {
    CalendarState from;
    Action action;
    CalendarState want;
  };
  const Case cases[] = {
      {{2026, 1, 31}, Action::CalendarNextMonth, {2026, 2, 28}},
      {{2024, 1, 31}, Action::CalendarNextMonth, {2024, 2, 29}},
      {{2026, 3, 31}, Action::CalendarPrevMonth, {2026, 2, 28}},
      {{2000, 3, 31}, Action::CalendarPrevMonth, {2000, 2, 29}},
      {{2026, 5, 31}, Action::CalendarNextMonth, {2026, 6, 30}},
      {{2026, 4, 15}, Action::CalendarNextMonth, {2026, 5, 15}},
      {{2026, 12, 15}, Action::CalendarNextMonth, {2027, 1, 15}},
      {{2026, 1, 15}, Action::CalendarPrevMonth, {2025, 12, 15}},
      {{1601, 1, 10}, Action::CalendarPrevMonth, {1601, 12, 10}},
      {{9999, 12, 10}, Action::CalendarNextMonth, {9999, 1, 10}},
  };
  for (const Case& c : cases) {
    gApp.calendar = c.from;
    // The last argument carries the day for CalendarSelectDay; the month steps are given 0 and
    // work from the state alone.
    ApplyCalendarAction(gApp.calendar, c.action, 0);
    const CalendarState& got = gApp.calendar;
    EXPECT_EQ(got.shownYear, c.want.shownYear) << c.from.shownYear << "-" << c.from.shownMonth;
    EXPECT_EQ(got.shownMonth, c.want.shownMonth) << c.from.shownYear << "-" << c.from.shownMonth;
    EXPECT_EQ(got.selectedDay, c.want.selectedDay) << c.from.shownYear << "-" << c.from.shownMonth;
  }
}

// February 2026 has 28 days, so 28 is accepted, while 29, 31, 0 and -3 leave the selection at 10.
TEST_F(PagesLogic, OnlyDaysOfTheShownMonthCanBeSelected) {
  struct Case {
    int32_t day;
    int32_t want;
  };
  const Case cases[] = {{28, 28}, {1, 1}, {29, 10}, {31, 10}, {0, 10}, {-3, 10}};
  for (const Case& c : cases) {
    // Starting again at day 10 for each row makes a refused day visible as 10 and not as the
    // previous row's selection.
    gApp.calendar = CalendarState{2026, 2, 10};
    ApplyCalendarAction(gApp.calendar, Action::CalendarSelectDay, c.day);
    EXPECT_EQ(gApp.calendar.selectedDay, c.want) << c.day;
  }
}

#ifndef _WIN32
// Berlin is two hours ahead of UTC in summer, so 23:30 UTC on 31 July is 01:30 on 1 August there.
// Using the UTC date would give the wrong month and day.
TEST_F(PagesLogic, TodayShowsAndSelectsTheLocalDate) {
  win32_testing::UseFakeClock(win32_testing::UtcMs(2026, 7, 31, 23, 30), "Europe/Berlin", 0);
  // Year, month and day all differ from the expected date, so a field left unset shows up.
  gApp.calendar = CalendarState{1999, 2, 3};
  ApplyCalendarAction(gApp.calendar, Action::CalendarToday, 0);
  EXPECT_EQ(gApp.calendar.shownYear, 2026);
  EXPECT_EQ(gApp.calendar.shownMonth, 8);  // already 1 August in Berlin
  EXPECT_EQ(gApp.calendar.selectedDay, 1);
  // InitCalendar takes its date from the argument: the fake clock still stands at 1 August, yet
  // the result is 30 November.
  InitCalendar(gApp.calendar, Time(2025, 11, 30, 8, 0));
  EXPECT_EQ(gApp.calendar.shownMonth, 11);
  EXPECT_EQ(gApp.calendar.selectedDay, 30);
}
#endif

}  // namespace
