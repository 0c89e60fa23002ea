// The clock format the dashboard, the world clocks and the alarm list share,
// and dates in the user's locale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

// The hour as shown: 0-23 in 24-hour mode, otherwise 1-12 with 0 shown as 12.
int32_t DisplayHour(int32_t hour, bool use24Hour);
// "AM" below hour 12, "PM" from it; empty in 24-hour mode.
const WCHAR* DayHalf(int32_t hour, bool use24Hour);

// `date` in the user's default locale with `picture`; empty when formatting
// fails, since a failed call promises nothing about the buffer.
void FormatLocalDate(WCHAR* buffer, int size, const SYSTEMTIME& date, const WCHAR* picture);
template <size_t N>
void FormatLocalDate(WCHAR (&buffer)[N], const SYSTEMTIME& date, const WCHAR* picture) {
  FormatLocalDate(static_cast<WCHAR*>(buffer), static_cast<int>(N), date, picture);
}
