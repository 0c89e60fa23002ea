// Gregorian calendar arithmetic on plain integers (year, month 1-12, day).
#pragma once

#include <cstdint>

bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);
int32_t DayOfYear(int32_t year, int32_t month, int32_t day);
// 0 = Sunday ... 6 = Saturday (Sakamoto's method).
int32_t DayOfWeek(int32_t year, int32_t month, int32_t day);
