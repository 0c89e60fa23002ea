// A zone's time from UTC: the system's dynamic-record call where it has one,
// else the older call with the record's rules. Built for Windows too, where
// the run under Wine has no dynamic-record call and takes the older one.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"
#include "support/system_time.h"
#include "time/calendar_math.h"
#include "time/zone_table.h"

namespace {

using harness::Time;

// With year 0 a transition date is a yearly rule, and wDay then holds which occurrence of the
// weekday in the month is meant, not a day of the month. Rule(11, 0, 1, 2) reads as the first
// Sunday of November at 02:00.
SYSTEMTIME Rule(int month, int weekday, int week, int hour) {
  SYSTEMTIME st = Time(0, month, week, hour);
  st.wDayOfWeek = static_cast<WORD>(weekday);
  return st;
}

// SYSTEMTIME has no operator==, and a vector compares field by field and prints its values on
// failure. Milliseconds are not compared.
std::vector<int> Fields(const SYSTEMTIME& t) {
  return {t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute, t.wSecond};
}

// Biases are minutes to add to local time to reach UTC: 300 in winter is UTC-5, and 300 - 60 = 240
// in summer is UTC-4. StandardBias stays zero.
DYNAMIC_TIME_ZONE_INFORMATION Eastern() {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  zone.Bias = 300;
  zone.DaylightBias = -60;
  zone.StandardDate = Rule(11, 0, 1, 2);
  zone.DaylightDate = Rule(3, 0, 2, 2);
  return zone;
}

// In the southern hemisphere daylight time begins in October and ends in April, so it spans New
// Year. Its offset is -600 - 60 = -660 minutes, or UTC+11.
DYNAMIC_TIME_ZONE_INFORMATION Sydney() {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  zone.Bias = -600;
  zone.DaylightBias = -60;
  zone.StandardDate = Rule(4, 0, 1, 3);
  zone.DaylightDate = Rule(10, 0, 1, 2);
  return zone;
}

// ConvertToZoneTime takes a plain function pointer, which cannot carry state, so the fake records
// its calls in statics. A test must reset them before use.
struct FakeEx {
  static inline int calls = 0;
  static inline const DYNAMIC_TIME_ZONE_INFORMATION* zone = nullptr;
  static BOOL WINAPI Convert(const DYNAMIC_TIME_ZONE_INFORMATION* z, const SYSTEMTIME*,
                             LPSYSTEMTIME local) {
    ++calls;
    zone = z;
    *local = Time(2001, 2, 3, 4, 5, 6);
    // FALSE lets the test see that the callee's own result is handed back.
    return FALSE;
  }
};

TEST(ZoneConvert, TheDynamicRecordCallIsUsedWhereTheSystemHasIt) {
  FakeEx::calls = 0;
  const DYNAMIC_TIME_ZONE_INFORMATION zone = Eastern();
  SYSTEMTIME local{};
  EXPECT_FALSE(ConvertToZoneTime(FakeEx::Convert, zone, Time(2026, 7, 1, 12), &local));
  EXPECT_EQ(FakeEx::calls, 1);
  // Comparing addresses shows that the caller's record itself is passed on, not a copy of it.
  EXPECT_EQ(FakeEx::zone, &zone);
  EXPECT_EQ(local.wYear, 2001);
}

// The two edge cases sit right at a switch. On 8 March 2026, 07:00 UTC is 02:00 standard time,
// which becomes 03:00. On 1 November, 05:59:59 UTC is 01:59:59 daylight time, one second before
// the clocks go back.
TEST(ZoneConvert, WithoutItTheRecordsRulesConvert) {
  const struct {
    const char* name;
    DYNAMIC_TIME_ZONE_INFORMATION zone;
    SYSTEMTIME utc;
    SYSTEMTIME want;  // wDayOfWeek included
  } cases[] = {
      {"New York in winter", Eastern(), Time(2026, 1, 15, 17, 30), Time(2026, 1, 15, 12, 30)},
      {"New York in summer", Eastern(), Time(2026, 7, 1, 3), Time(2026, 6, 30, 23)},
      {"New York, first daylight second", Eastern(), Time(2026, 3, 8, 7), Time(2026, 3, 8, 3)},
      {"New York, last daylight second", Eastern(), Time(2026, 11, 1, 5, 59, 59),
       Time(2026, 11, 1, 1, 59, 59)},
      {"Sydney in its summer, across New Year", Sydney(), Time(2026, 12, 31, 13),
       Time(2027, 1, 1, 0)},
      {"Sydney in its winter", Sydney(), Time(2026, 7, 1, 12), Time(2026, 7, 1, 22)},
  };
  for (const auto& c : cases) {
    SYSTEMTIME want = c.want;
    // Time leaves wDayOfWeek at zero, which means Sunday, so the expected weekday has to be worked
    // out before Fields compares it.
    want.wDayOfWeek = static_cast<WORD>(DayOfWeek(want.wYear, want.wMonth, want.wDay));
    SYSTEMTIME got{};
    EXPECT_TRUE(ConvertToZoneTime(nullptr, c.zone, c.utc, &got)) << c.name;
    EXPECT_EQ(Fields(got), Fields(want)) << c.name;
  }
}

// Whichever call the system offers, the listed New York and Tokyo records
// convert as their rules say.
TEST(ZoneConvert, TheSystemsOwnCallAgreesWithTheRulesOfItsRecords) {
  gApp.zones = ZoneTable{};
  ResolveZones(gApp.zones);
  EXPECT_EQ(gApp.zones.convertEx, FindZoneConvertEx());
  // Notes which route ran, because with a null convertEx both conversions below take the older
  // call.
  RecordProperty("dynamic_record_call", gApp.zones.convertEx != nullptr ? "present" : "missing");
  // Row 0 is New York, which changes its clocks, and row 5 is Tokyo, which does not.
  for (int row : {0, 5}) {
    const ZoneEntry& entry = gApp.zones.rows[row];
    // Stops here because an unresolved record is all zeros and would convert as plain UTC by
    // either route, so the comparison would prove nothing.
    ASSERT_TRUE(entry.available) << row;
    for (int month = 1; month <= 12; ++month) {
      // Mid-month dates cover both New York offsets, 10:20 in winter and 11:20 in summer. In Tokyo
      // 15:20 UTC is already 00:20 on the 15th, so the date has to carry too.
      const SYSTEMTIME utc = Time(2026, month, 14, 15, 20);
      SYSTEMTIME bySystem{}, byRules{};
      EXPECT_TRUE(ConvertToZoneTime(gApp.zones.convertEx, entry.zoneInfo, utc, &bySystem));
      EXPECT_TRUE(ConvertToZoneTime(nullptr, entry.zoneInfo, utc, &byRules));
      EXPECT_EQ(Fields(bySystem), Fields(byRules)) << row << " " << month;
    }
  }
  gApp.zones = ZoneTable{};
}

}  // namespace
