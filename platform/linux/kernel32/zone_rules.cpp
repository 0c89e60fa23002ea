// Conversion from UTC by a zone's yearly rules, as a TIME_ZONE_INFORMATION
// states them (the call older Windows has, before the dynamic-record one).
//
// Implements: SystemTimeToTzSpecificLocalTime.
// Limits: the record alone decides: no tz database is consulted, so the same
// rules apply to every year. A transition is either a yearly rule (wYear 0:
// month, weekday, week of the month with 5 the last, local time of day) or one
// fixed date (wYear set), which applies in its own year only. The daylight
// start is read in standard time, the end in daylight time. The year of a
// conversion is the one of the instant in standard time. A null zone is
// refused, where Windows would take the current zone; so are impossible rule
// fields. The last error is not set.
#include <date/date.h>

#include <cstdint>

#include "platform/linux/kernel32/time_convert.h"

namespace {

constexpr int64_t MinuteMs = 60 * 1000;

bool HasRule(const SYSTEMTIME& date) { return date.wMonth != 0; }

// The transition's local wall-clock time in the given year, in milliseconds
// from 1970; false for fields no calendar has.
bool TransitionIn(int year, const SYSTEMTIME& rule, int64_t* localMs) {
  if (rule.wMonth > 12 || rule.wHour > 23 || rule.wMinute > 59 || rule.wSecond > 59 ||
      rule.wMilliseconds > 999) {
    return false;
  }
  SYSTEMTIME at = rule;
  if (rule.wYear == 0) {
    if (rule.wDay < 1 || rule.wDay > 5 || rule.wDayOfWeek > 6) return false;
    const date::year_month ym{date::year{year}, date::month{rule.wMonth}};
    const date::weekday wd{rule.wDayOfWeek};
    // Every month has a first to fourth of each weekday; 5 is the last.
    const date::year_month_day day = rule.wDay == 5 ? date::year_month_day{ym / wd[date::last]}
                                                    : date::year_month_day{ym / wd[rule.wDay]};
    at.wYear = static_cast<WORD>(year);
    at.wDay = static_cast<WORD>(static_cast<unsigned>(day.day()));
  } else if (!w32::IsValidDate(at)) {
    return false;
  }
  *localMs = w32::MsFromSystemTime(at);
  return true;
}

// Whether the UTC instant falls in daylight time; false when the rules are
// unusable, so standard time is kept.
bool InDaylight(const TIME_ZONE_INFORMATION& zone, int64_t utcMs) {
  if (!HasRule(zone.DaylightDate) || !HasRule(zone.StandardDate)) return false;
  const int64_t standardOffset = (zone.Bias + zone.StandardBias) * MinuteMs;
  const int64_t daylightOffset = (zone.Bias + zone.DaylightBias) * MinuteMs;
  const int year = w32::SystemTimeFromMs(utcMs - zone.Bias * MinuteMs).wYear;
  int64_t startLocal = 0;
  int64_t endLocal = 0;
  if (!TransitionIn(year, zone.DaylightDate, &startLocal) ||
      !TransitionIn(year, zone.StandardDate, &endLocal)) {
    return false;
  }
  const int64_t start = startLocal + standardOffset;  // UTC
  const int64_t end = endLocal + daylightOffset;      // UTC
  // Southern zones start daylight time late in the year and end it early.
  return start < end ? utcMs >= start && utcMs < end : utcMs >= start || utcMs < end;
}

}  // namespace

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                     LPSYSTEMTIME local) {
  if (zone == nullptr || universal == nullptr || local == nullptr) return FALSE;
  if (!w32::IsValidSystemTime(*universal)) return FALSE;
  const int64_t utcMs = w32::MsFromSystemTime(*universal);
  const LONG bias =
      zone->Bias + (InDaylight(*zone, utcMs) ? zone->DaylightBias : zone->StandardBias);
  const SYSTEMTIME result = w32::SystemTimeFromMs(utcMs - bias * MinuteMs);
  if (!w32::IsValidDate(result)) return FALSE;
  *local = result;
  return TRUE;
}
