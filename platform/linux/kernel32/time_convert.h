// Conversions between SYSTEMTIME and the date library's time points, shared
// by clock.cpp, zones.cpp, zone_rules.cpp and locale.cpp, and the fake clock
// in testing/.
// Private to the layer.
//
// Implements: building a SYSTEMTIME from a civil time in milliseconds (every
// field, wDayOfWeek 0 = Sunday), checking a SYSTEMTIME's fields, and the
// millisecond instant of a valid SYSTEMTIME read as UTC.
// Limits: years 1601 to 30827, the range Windows accepts.
#pragma once

#include <date/date.h>

#include <chrono>
#include <cstdint>

#include "platform/linux/win32_api.h"

namespace w32 {

using Milliseconds = std::chrono::milliseconds;

// Any time point counted in milliseconds from 1970-01-01 (UTC or local).
inline SYSTEMTIME SystemTimeFromMs(int64_t ms) {
  const Milliseconds since{ms};
  const auto days = date::floor<date::days>(since);
  const date::year_month_day ymd{date::sys_days{days}};
  const date::hh_mm_ss<Milliseconds> hms{since - days};
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
  st.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  st.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
  st.wDayOfWeek = static_cast<WORD>(date::weekday{date::sys_days{days}}.c_encoding());
  st.wHour = static_cast<WORD>(hms.hours().count());
  st.wMinute = static_cast<WORD>(hms.minutes().count());
  st.wSecond = static_cast<WORD>(hms.seconds().count());
  st.wMilliseconds = static_cast<WORD>(hms.subseconds().count());
  return st;
}

// The date fields only (wDayOfWeek is ignored, as Windows ignores it).
inline bool IsValidDate(const SYSTEMTIME& st) {
  if (st.wYear < 1601 || st.wYear > 30827) return false;
  const date::year_month_day ymd{date::year{st.wYear}, date::month{st.wMonth}, date::day{st.wDay}};
  return ymd.ok();
}

inline bool IsValidSystemTime(const SYSTEMTIME& st) {
  return IsValidDate(st) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
         st.wMilliseconds < 1000;
}

// Milliseconds since 1970-01-01 of a valid SYSTEMTIME's fields.
inline int64_t MsFromSystemTime(const SYSTEMTIME& st) {
  const date::sys_days days{date::year{st.wYear} / date::month{st.wMonth} / date::day{st.wDay}};
  const auto t = days + std::chrono::hours{st.wHour} + std::chrono::minutes{st.wMinute} +
                 std::chrono::seconds{st.wSecond} + Milliseconds{st.wMilliseconds};
  return t.time_since_epoch().count();
}

}  // namespace w32
