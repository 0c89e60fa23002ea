// Calendar arithmetic against the date library's civil calendar, over every
// date the calendar page can reach, plus the cases the pages depend on.
#include <date/date.h>
#include <gtest/gtest.h>

#include "time/calendar_math.h"

namespace {

// Walks about three million days and takes each expected value from the date library, so the four
// functions are checked together without a table of answers that could share their mistakes.
TEST(CalendarMath, AgreesWithCivilCalendarOnEveryDateFrom1601To9999) {
  using namespace date;
  const sys_days first{year{1601} / January / 1};
  const sys_days lastDate{year{9999} / December / 31};
  // Ten failures end the walk; one wrong rule could otherwise report a failure for millions of
  // dates.
  int mismatches = 0;
  for (sys_days day = first; day <= lastDate && mismatches < 10; day += days{1}) {
    const year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // The difference between two day counts starts at zero, hence the + 1: 1 March 2024 lies 60
    // days after 1 January and is day 61.
    const int dayOfYear = (day - sys_days{ymd.year() / January / 1}).count() + 1;
    const int monthLength =
        static_cast<int>(static_cast<unsigned>((ymd.year() / ymd.month() / last).day()));
    // c_encoding counts from 0 for Sunday to 6 for Saturday, the same numbering DayOfWeek returns,
    // so the two compare directly.
    const int dayOfWeek = static_cast<int>(weekday{day}.c_encoding());
    const bool ok = IsLeapYear(y) == ymd.year().is_leap() && DaysInMonth(y, m) == monthLength &&
                    DayOfYear(y, m, d) == dayOfYear && DayOfWeek(y, m, d) == dayOfWeek;
    if (!ok) {
      ++mismatches;
      ADD_FAILURE() << y << "-" << m << "-" << d << ": leap " << IsLeapYear(y) << " length "
                    << DaysInMonth(y, m) << "/" << monthLength << " day of year "
                    << DayOfYear(y, m, d) << "/" << dayOfYear << " weekday " << DayOfWeek(y, m, d)
                    << "/" << dayOfWeek;
    }
  }
}

// Covers each branch of the rule: 2000 divides by 400, 2023 fails on 4, 1900 divides by 100 but
// not 400, and 2024 passes through to the end.
TEST(CalendarMath, LeapYearRule) {
  const struct {
    int year;
    bool leap;
  } cases[] = {{2000, true}, {1600, true},  {1900, false}, {2100, false},
               {2024, true}, {2023, false}, {2400, true},  {1601, false}};
  for (const auto& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(CalendarMath, MonthLengths) {
  const struct {
    int year, month, days;
  } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28},  {2000, 2, 29},  {2023, 4, 30},
               {2024, 6, 30}, {1601, 9, 30}, {9999, 11, 30}, {2023, 12, 31}, {2024, 1, 31}};
  for (const auto& c : cases) {
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
}

// Fixed answers that do not lean on the date library. For 1 March 2024 the day of year is 31 + 29
// + 1 = 61, and the weekday sum 2024 + 506 - 20 + 5 + 2 + 1 = 2518 leaves 5, a Friday.
TEST(CalendarMath, DayOfYearAndWeekdayOfKnownDates) {
  const struct {
    int year, month, day, dayOfYear, weekday;
  } cases[] = {
      {2024, 1, 1, 1, 1},     {2000, 1, 1, 1, 6},     {2023, 12, 31, 365, 0}, {1601, 1, 1, 1, 1},
      {9999, 12, 31, 365, 5}, {2024, 3, 1, 61, 5},    {2023, 3, 1, 60, 3},    {2000, 2, 29, 60, 2},
      {2024, 12, 31, 366, 2}, {2026, 12, 18, 352, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayOfYear(c.year, c.month, c.day), c.dayOfYear)
        << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(DayOfWeek(c.year, c.month, c.day), c.weekday)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// DayOfYear starts from the day and adds the lengths of the months before the given one. 31
// February 2023 therefore gives 31 + 31 = 62, and month 0 adds nothing because the loop never
// runs.
TEST(CalendarMath, DayOfYearAddsTheDayUncheckedAndIgnoresMonthsBeforeJanuary) {
  EXPECT_EQ(DayOfYear(2023, 1, 40), 40);
  EXPECT_EQ(DayOfYear(2023, 0, 7), 7);
  EXPECT_EQ(DayOfYear(2023, 2, 31), 62);
}

}  // namespace
