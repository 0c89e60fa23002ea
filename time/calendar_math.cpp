// Gregorian calendar arithmetic on plain integers: pure, no state, no calls.
#include "time/calendar_math.h"

namespace {

// Indexed by month - 1. February holds its common-year length.
constexpr int32_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Sakamoto's month table.
constexpr int32_t kWeekdayOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};

}  // namespace

bool IsLeapYear(int32_t year) {
  if (year % 400 == 0) return true;
  if (year % 4 != 0) return false;
  if (year % 100 == 0) return false;
  return true;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  return kMonthLength[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
  int32_t total = day;
  for (int32_t m = 1; m < month; ++m) total += DaysInMonth(year, m);
  return total;
}

int32_t DayOfWeek(int32_t year, int32_t month, int32_t day) {
  const int32_t y = (month == 1 || month == 2) ? year - 1 : year;
  const int32_t s = y + y / 4 - y / 100 + y / 400 + kWeekdayOffset[month - 1] + day;
  return s % 7;
}
