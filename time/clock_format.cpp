/*
 * Turns an hour of 0-23 into the number and half-day mark to show, and a date into locale text or
 * an empty string.
 */
#include "time/clock_format.h"

int32_t DisplayHour(int32_t hour, bool use24Hour) {
  if (use24Hour) return hour;
  // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 1.
  return hour % 12 == 0 ? 12 : hour % 12;
}

const WCHAR* DayHalf(int32_t hour, bool use24Hour) {
  if (use24Hour) return L"";
  return hour < 12 ? L"AM" : L"PM";
}

void FormatLocalDate(WCHAR* buffer, int size, const SYSTEMTIME& date, const WCHAR* picture) {
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, picture, buffer, size) == 0) buffer[0] = 0;
}
