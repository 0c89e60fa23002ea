// The zone list and UTC-to-zone conversion. Conversions are checked against
// the C library's localtime_r with TZ set to the zone: a second reader of the
// system's tz files, independent of the one the layer uses.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/testing/testing.h"
#include "support/system_time.h"

namespace {

// Asks for index 0, 1, 2 and so on until a call does not succeed. Any failure ends the list here;
// that the end is reported with the right code is checked separately by the first test.
std::vector<DYNAMIC_TIME_ZONE_INFORMATION> ListZones() {
  std::vector<DYNAMIC_TIME_ZONE_INFORMATION> zones;
  for (DWORD index = 0;; ++index) {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    if (EnumDynamicTimeZoneInformation(index, &zone) != ERROR_SUCCESS) break;
    zones.push_back(zone);
  }
  return zones;
}

// Finds a zone by its exact key, case included. A missing key is recorded as a failure and yields
// a zeroed record, so the calling test goes on and may fail again further down.
DYNAMIC_TIME_ZONE_INFORMATION ZoneWithKey(const wchar_t* key) {
  for (const auto& zone : ListZones()) {
    if (std::wcscmp(zone.TimeZoneKeyName, key) == 0) return zone;
  }
  // Each wide character is cut to a char for the message, which is enough for the plain ASCII keys
  // used here.
  ADD_FAILURE() << "not listed: " << std::string(key, key + std::wcslen(key));
  return {};
}

using harness::Time;

class ZonesTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a zone list replaced by one test cannot leak into the
  // next.
  void TearDown() override { win32_testing::ClearZoneListOverride(); }
};

TEST_F(ZonesTest, ListIsSortedByKeyAndEndsWithNoMoreItems) {
  const auto zones = ListZones();
  ASSERT_GT(zones.size(), 100u);
  for (size_t i = 1; i < zones.size(); ++i) {
    // Strictly less, so the loop rules out duplicate keys as well as a wrong order.
    EXPECT_LT(std::wcscmp(zones[i - 1].TimeZoneKeyName, zones[i].TimeZoneKeyName), 0) << i;
  }
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  // The size of the list is the first index past its end; the largest DWORD then checks that a
  // far-off index gets the same answer.
  EXPECT_EQ(EnumDynamicTimeZoneInformation(static_cast<DWORD>(zones.size()), &zone),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(EnumDynamicTimeZoneInformation(0xFFFFFFFF, &zone),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(EnumDynamicTimeZoneInformation(0, nullptr),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Bias is in minutes and is added to local time to get UTC, so zones west of Greenwich are
// positive: New York is 300 and Nepal, at +05:45, is -345. In the rule dates wDay is not a day of
// the month but which Sunday of the month is meant, with 5 for the last.
TEST_F(ZonesTest, RecordsCarryBiasNamesAndDaylightRules) {
  const struct {
    const wchar_t* key;
    LONG bias;
    LONG daylightBias;
    const wchar_t* daylightName;
    int daylightMonth, daylightWeek, standardMonth, standardWeek, hour;  // 0: no daylight time
  } cases[] = {
      {L"Eastern Standard Time", 300, -60, L"Eastern Daylight Time", 3, 2, 11, 1, 2},
      {L"Pacific Standard Time", 480, -60, L"Pacific Daylight Time", 3, 2, 11, 1, 2},
      {L"GMT Standard Time", 0, -60, L"GMT Daylight Time", 3, 5, 10, 5, 1},
      {L"W. Europe Standard Time", -60, -60, L"W. Europe Daylight Time", 3, 5, 10, 5, 2},
      {L"AUS Eastern Standard Time", -600, -60, L"AUS Eastern Daylight Time", 10, 1, 4, 1, 2},
      {L"Tokyo Standard Time", -540, 0, L"Tokyo Daylight Time", 0, 0, 0, 0, 0},
      {L"Nepal Standard Time", -345, 0, L"Nepal Daylight Time", 0, 0, 0, 0, 0},
      {L"India Standard Time", -330, 0, L"India Daylight Time", 0, 0, 0, 0, 0},
      {L"UTC", 0, 0, L"UTC", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto zone = ZoneWithKey(c.key);
    // The bias serves as the trace label, since the wide key does not print directly.
    SCOPED_TRACE(std::to_string(c.bias));
    EXPECT_EQ(zone.Bias, c.bias);
    EXPECT_EQ(zone.StandardBias, 0);
    EXPECT_EQ(zone.DaylightBias, c.daylightBias);
    EXPECT_STREQ(zone.StandardName, c.key);
    EXPECT_STREQ(zone.DaylightName, c.daylightName);
    EXPECT_EQ(zone.DaylightDate.wMonth, c.daylightMonth);
    EXPECT_EQ(zone.DaylightDate.wDay, c.daylightWeek);
    EXPECT_EQ(zone.StandardDate.wMonth, c.standardMonth);
    EXPECT_EQ(zone.StandardDate.wDay, c.standardWeek);
    // A zone without daylight time has month 0 in both dates, and their other fields then carry no
    // rule worth comparing.
    if (c.daylightMonth != 0) {
      EXPECT_EQ(zone.DaylightDate.wDayOfWeek, 0);  // Sundays
      EXPECT_EQ(zone.StandardDate.wDayOfWeek, 0);
      EXPECT_EQ(zone.DaylightDate.wHour, c.hour);
    }
  }
}

// ---- Conversion against localtime_r --------------------------------------------------
class TzScope {
 public:
  // Switches the C library to another zone for as long as the object lives. TZ belongs to the
  // whole process, so only one scope should be open at a time and no other thread should read
  // local time meanwhile.
  explicit TzScope(const char* zone) {
    const char* old = std::getenv("TZ");
    hadTz_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (hadTz_) saved_ = old;
    setenv("TZ", zone, 1);
    // localtime_r is not required to look at TZ again by itself, so tzset has to follow each
    // change.
    tzset();
  }
  ~TzScope() {
    if (hadTz_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      // A TZ that was absent is removed again rather than set to an empty value, which the C
      // library treats differently.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadTz_ = false;
  std::string saved_;
};

// Local time in whatever zone TZ names at the moment, so it is meaningful only inside a TzScope.
tm LocalParts(time_t t) {
  tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

// Instants of 2026 at which the offset changes, to the second, as the C library sees them.
std::vector<time_t> Transitions2026() {
  std::vector<time_t> found;
  const time_t start = 1767225600;  // 2026-01-01T00:00:00Z
  const time_t end = 1798761600;    // 2027-01-01T00:00:00Z
  // Compares the offsets an hour apart and searches only the hours where they differ. Two changes
  // within one hour that cancel each other would go unnoticed.
  for (time_t t = start; t < end; t += 3600) {
    if (LocalParts(t).tm_gmtoff == LocalParts(t + 3600).tm_gmtoff) continue;
    time_t low = t, high = t + 3600;  // offset at low differs from the one at high
    // Halves the hour while low keeps the old offset and high the new one. When they are a second
    // apart, high is the first second of the new offset; for New York that is 07:00 UTC on 8 March
    // and 06:00 UTC on 1 November.
    while (high - low > 1) {
      const time_t mid = low + (high - low) / 2;
      (LocalParts(mid).tm_gmtoff == LocalParts(low).tm_gmtoff ? low : high) = mid;
    }
    found.push_back(high);
  }
  return found;
}

// The tm fields count years from 1900 and months from 0, hence the two corrections. Milliseconds
// are passed in because time_t has none.
SYSTEMTIME UtcOf(time_t t, int ms) {
  tm parts{};
  gmtime_r(&t, &parts);
  return Time(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
              parts.tm_sec, ms);
}

using Converter = BOOL (*)(const DYNAMIC_TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);

// The older call, given the leading fields of the dynamic record.
BOOL ByRecordRules(const DYNAMIC_TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                   SYSTEMTIME* local) {
  // The zone's key is left behind, so the conversion has only the bias and the two rule dates to
  // work from. The signature matches Converter, which lets the same checks run through either
  // call.
  TIME_ZONE_INFORMATION rules{};
  rules.Bias = zone->Bias;
  std::memcpy(rules.StandardName, zone->StandardName, sizeof rules.StandardName);
  rules.StandardDate = zone->StandardDate;
  rules.StandardBias = zone->StandardBias;
  std::memcpy(rules.DaylightName, zone->DaylightName, sizeof rules.DaylightName);
  rules.DaylightDate = zone->DaylightDate;
  rules.DaylightBias = zone->DaylightBias;
  return SystemTimeToTzSpecificLocalTime(&rules, utc, local);
}

::testing::AssertionResult ConvertsLikeLocaltime(
    const DYNAMIC_TIME_ZONE_INFORMATION& zone, time_t t, int ms,
    Converter convert = SystemTimeToTzSpecificLocalTimeEx) {
  // Compares one instant with localtime_r. The caller must already have set TZ to the zone the
  // record stands for, or the two sides describe different places.
  const SYSTEMTIME utc = UtcOf(t, ms);
  SYSTEMTIME local{};
  if (!convert(&zone, &utc, &local)) {
    return ::testing::AssertionFailure() << "conversion failed at " << t;
  }
  const tm want = LocalParts(t);
  // Both sides number weekdays from Sunday as 0. The milliseconds are compared with those put in,
  // since no time zone offset here may alter them.
  const bool same = local.wYear == want.tm_year + 1900 && local.wMonth == want.tm_mon + 1 &&
                    local.wDay == want.tm_mday && local.wDayOfWeek == want.tm_wday &&
                    local.wHour == want.tm_hour && local.wMinute == want.tm_min &&
                    local.wSecond == want.tm_sec && local.wMilliseconds == ms;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << t << " got " << local.wYear << "-" << local.wMonth << "-" << local.wDay
         << " wd" << local.wDayOfWeek << " " << local.wHour << ":" << local.wMinute << ":"
         << local.wSecond << "." << local.wMilliseconds << ", localtime_r says "
         << want.tm_year + 1900 << "-" << want.tm_mon + 1 << "-" << want.tm_mday << " wd"
         << want.tm_wday << " " << want.tm_hour << ":" << want.tm_min << ":" << want.tm_sec;
}

// The records describe the rules of the year the list is built in, so the
// older call agrees too, as long as that year's rules are 2026's.
TEST_F(ZonesTest, EveryHourAndEveryTransitionOf2026ConvertLikeLocaltime) {
  const struct {
    const char* name;
    Converter convert;
  } converters[] = {{"dynamic record", SystemTimeToTzSpecificLocalTimeEx},
                    {"record's rules", ByRecordRules}};
  // Pairs each Windows key with the tz name for the same place. Lord Howe is the odd one: its
  // clocks move by half an hour, so a fixed daylight step of 60 minutes would fail there.
  const struct {
    const wchar_t* key;
    const char* iana;
    size_t transitions;
  } cases[] = {
      {L"Eastern Standard Time", "America/New_York", 2},
      {L"Pacific Standard Time", "America/Los_Angeles", 2},
      {L"GMT Standard Time", "Europe/London", 2},
      {L"Romance Standard Time", "Europe/Paris", 2},
      {L"W. Europe Standard Time", "Europe/Berlin", 2},
      {L"Tokyo Standard Time", "Asia/Tokyo", 0},
      {L"Singapore Standard Time", "Asia/Singapore", 0},
      {L"AUS Eastern Standard Time", "Australia/Sydney", 2},
      {L"Nepal Standard Time", "Asia/Kathmandu", 0},
      {L"India Standard Time", "Asia/Kolkata", 0},
      {L"Lord Howe Standard Time", "Australia/Lord_Howe", 2},
  };
  for (const auto& conv : converters) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.iana) + " by the " + conv.name);
      const auto zone = ZoneWithKey(c.key);
      // Lives until the end of this case, so every localtime_r call below reads this zone and the
      // previous TZ is back before the next one.
      const TzScope tz(c.iana);
      const auto transitions = Transitions2026();
      // Also guards the comparison itself: if the C library did not know the zone name and fell
      // back to UTC, the zones with daylight time would show 0 changes instead of 2.
      EXPECT_EQ(transitions.size(), c.transitions);
      int failures = 0;
      // All 8760 hours of 2026 are tried, but a broken zone stops after five failures to keep the
      // output readable.
      for (time_t t = 1767225600; t < 1798761600 && failures < 5; t += 3600) {
        const auto result = ConvertsLikeLocaltime(zone, t, 0, conv.convert);
        if (!result) ++failures, ADD_FAILURE() << result.message();
      }
      for (time_t at : transitions) {
        // The second before, at and after each change, with 999 ms: rounding up to the next second
        // would move the first of them across the change.
        for (time_t t : {at - 1, at, at + 1}) {
          EXPECT_TRUE(ConvertsLikeLocaltime(zone, t, 999, conv.convert));
        }
      }
    }
  }
}

// Builds a rule date in the Windows form. With year 0 it recurs every year, and week picks the nth
// given weekday of the month; with a real year it is a single date, and the same field is the day
// of the month.
SYSTEMTIME Rule(int month, int weekday, int week, int hour, int year = 0) {
  SYSTEMTIME st = Time(year, month, week, hour);
  // Set after Time has built the record, so that the weekday of the rule is the one that counts.
  st.wDayOfWeek = static_cast<WORD>(weekday);
  return st;
}

TEST_F(ZonesTest, RulesAloneDecideTheOlderConversion) {
  // US rules written by hand; a record whose dates are fixed to 2030; one
  // with impossible fields, which keeps standard time; one without daylight.
  TIME_ZONE_INFORMATION us{};
  // Standard time is UTC less 300 minutes; with the daylight bias of -60 it becomes UTC less 240.
  us.Bias = 300;
  us.DaylightBias = -60;
  us.DaylightDate = Rule(3, 0, 2, 2);
  us.StandardDate = Rule(11, 0, 1, 2);
  TIME_ZONE_INFORMATION fixed = us;
  fixed.DaylightDate = Rule(4, 0, 1, 0, 2030);  // 1 April 2030, 00:00
  // 30 April 2030, 00:00. Together with the date above this leaves daylight time in one month of
  // one year.
  fixed.StandardDate = Rule(4, 0, 30, 0, 2030);
  TIME_ZONE_INFORMATION broken = us;
  // Recurring rules know weeks 1 to 5 only. With 6 the daylight rule cannot be applied, so noon
  // UTC in July becomes 07:00 instead of 08:00.
  broken.DaylightDate.wDay = 6;
  TIME_ZONE_INFORMATION plain{};
  plain.Bias = -345;  // +05:45
  // At the spring change 07:00 UTC would be 02:00 and becomes 03:00. In autumn 06:00 UTC gives
  // 01:00 a second after 01:59:59, so the local hour runs twice. The last row adds 5:45 to 18:15
  // and lands exactly on midnight of the new year.
  const struct {
    const char* name;
    const TIME_ZONE_INFORMATION* zone;
    SYSTEMTIME utc;
    SYSTEMTIME want;
  } cases[] = {
      {"US, a second before the spring change", &us, Time(2026, 3, 8, 6, 59, 59),
       Time(2026, 3, 8, 1, 59, 59)},
      {"US, at the spring change", &us, Time(2026, 3, 8, 7), Time(2026, 3, 8, 3)},
      {"US, a second before the autumn change", &us, Time(2026, 11, 1, 5, 59, 59),
       Time(2026, 11, 1, 1, 59, 59)},
      {"US, at the autumn change", &us, Time(2026, 11, 1, 6), Time(2026, 11, 1, 1)},
      {"US rules in 1990 too", &us, Time(1990, 7, 1, 12), Time(1990, 7, 1, 8)},
      {"US, New Year's Eve crossing the year", &us, Time(2027, 1, 1, 3), Time(2026, 12, 31, 22)},
      {"fixed dates in their year", &fixed, Time(2030, 4, 10, 12), Time(2030, 4, 10, 8)},
      {"fixed dates outside their year", &fixed, Time(2029, 4, 10, 12), Time(2029, 4, 10, 7)},
      {"impossible week keeps standard time", &broken, Time(2026, 7, 1, 12), Time(2026, 7, 1, 7)},
      {"no daylight rule", &plain, Time(2026, 12, 31, 18, 15), Time(2027, 1, 1)},
  };
  for (const auto& c : cases) {
    SYSTEMTIME got{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(c.zone, &c.utc, &got)) << c.name;
    // Compared as lists, so a failure prints the whole date and time at once. Weekday and
    // milliseconds are left out.
    EXPECT_EQ(
        std::vector<int>({got.wYear, got.wMonth, got.wDay, got.wHour, got.wMinute, got.wSecond}),
        std::vector<int>({c.want.wYear, c.want.wMonth, c.want.wDay, c.want.wHour, c.want.wMinute,
                          c.want.wSecond}))
        << c.name;
  }
  // The year 1999 marks the output; it must still be there after the failing calls. The bad input
  // is 30 February, whose fields are each in range on their own.
  SYSTEMTIME out = Time(1999, 9, 9), bad = Time(2026, 2, 30), good = Time(2026, 2, 1);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&us, &bad, &out));
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &good, &out));
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&us, &good, nullptr));
  EXPECT_EQ(out.wYear, 1999);
}

TEST_F(ZonesTest, Kernel32OffersTheDynamicRecordConversionByName) {
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  // The module name is matched without regard to case, and ".dll" may be missing, as the next
  // check shows. It must still match whole: "kernel32.dll.x" is refused.
  HMODULE kernel = GetModuleHandleW(L"KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(GetModuleHandleW(L"kernel32"), kernel);
  EXPECT_NE(kernel, GetModuleHandleW(nullptr));
  EXPECT_EQ(GetModuleHandleW(L"user32.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(L"kernel32.dll.x"), nullptr);
  FARPROC found = GetProcAddress(kernel, "SystemTimeToTzSpecificLocalTimeEx");
  // Both sides are cast to one function type because FARPROC has a different signature and could
  // not be compared directly.
  EXPECT_EQ(reinterpret_cast<void (*)()>(found),
            reinterpret_cast<void (*)()>(&SystemTimeToTzSpecificLocalTimeEx));
  // Only the dynamic call is found by name, and only through the kernel32 handle; the program's
  // own module handle does not lead to it.
  EXPECT_EQ(GetProcAddress(kernel, "SystemTimeToTzSpecificLocalTime"), nullptr);
  EXPECT_EQ(GetProcAddress(GetModuleHandleW(nullptr), "SystemTimeToTzSpecificLocalTimeEx"),
            nullptr);
}

// Noon UTC on 1 April 2006 is 07:00 in New York, because daylight time began on 2 April that year.
// Applying the rule in force since 2007, which starts in March, would give 08:00.
TEST_F(ZonesTest, ConversionKeepsMillisecondsAndAppliesEachYearsRules) {
  // Tokyo kept daylight time only from 1948 to 1951; the US rule changed in 2007.
  const struct {
    const wchar_t* key;
    SYSTEMTIME utc;
    SYSTEMTIME local;
  } cases[] = {
      {L"Eastern Standard Time", Time(2026, 3, 8, 6, 59, 59, 123),
       Time(2026, 3, 8, 1, 59, 59, 123)},
      {L"Eastern Standard Time", Time(2026, 3, 8, 7, 0, 0, 456), Time(2026, 3, 8, 3, 0, 0, 456)},
      {L"Eastern Standard Time", Time(2006, 4, 1, 12), Time(2006, 4, 1, 7)},  // old US rule
      {L"Eastern Standard Time", Time(2007, 4, 1, 12), Time(2007, 4, 1, 8)},
      {L"Tokyo Standard Time", Time(1950, 6, 1, 0), Time(1950, 6, 1, 10)},
      {L"UTC", Time(9999, 12, 31, 23, 59, 59, 999), Time(9999, 12, 31, 23, 59, 59, 999)},
  };
  for (const auto& c : cases) {
    const auto zone = ZoneWithKey(c.key);
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTimeEx(&zone, &c.utc, &local));
    EXPECT_EQ(local.wYear, c.local.wYear);
    EXPECT_EQ(local.wMonth, c.local.wMonth);
    EXPECT_EQ(local.wDay, c.local.wDay);
    // The hour is where a wrong year's rule shows, so its message names the year.
    EXPECT_EQ(local.wHour, c.local.wHour) << c.utc.wYear;
    EXPECT_EQ(local.wMinute, c.local.wMinute);
    EXPECT_EQ(local.wSecond, c.local.wSecond);
    EXPECT_EQ(local.wMilliseconds, c.local.wMilliseconds);
  }
}

TEST_F(ZonesTest, InvalidInputFailsAndLeavesTheOutputAlone) {
  const auto eastern = ZoneWithKey(L"Eastern Standard Time");
  // A copy of a good record with only the key changed. All rules in it remain valid, so a failure
  // proves that the key is what the conversion goes by.
  DYNAMIC_TIME_ZONE_INFORMATION unknown = eastern;
  std::wcscpy(unknown.TimeZoneKeyName, L"Atlantis Standard Time");
  DYNAMIC_TIME_ZONE_INFORMATION lowerCase = eastern;
  std::wcscpy(lowerCase.TimeZoneKeyName, L"eastern standard time");
  DYNAMIC_TIME_ZONE_INFORMATION unterminated = eastern;
  // Fills the array to its last element and leaves no terminator, so the key has to be read with
  // the array's length as a limit.
  for (auto& c : unterminated.TimeZoneKeyName) c = L'E';
  const DYNAMIC_TIME_ZONE_INFORMATION empty{};
  const SYSTEMTIME good = Time(2026, 6, 1, 12);
  // Every row has one bad thing only: either the zone is wrong and the time good, or the other way
  // round. Year 1600 is the last one before 1601, where Windows system times begin.
  const struct {
    const char* name;
    const DYNAMIC_TIME_ZONE_INFORMATION* zone;
    SYSTEMTIME utc;
  } cases[] = {
      {"null zone", nullptr, good},
      {"unknown key", &unknown, good},
      {"key in the wrong case", &lowerCase, good},
      {"key without terminator", &unterminated, good},
      {"zeroed record", &empty, good},
      {"month 13", &eastern, Time(2026, 13, 1)},
      {"month 0", &eastern, Time(2026, 0, 1)},
      {"day 32", &eastern, Time(2026, 1, 32)},
      {"February 29 of a common year", &eastern, Time(2026, 2, 29)},
      {"day 0", &eastern, Time(2026, 5, 0)},
      {"hour 24", &eastern, Time(2026, 5, 1, 24)},
      {"minute 60", &eastern, Time(2026, 5, 1, 0, 60)},
      {"second 60", &eastern, Time(2026, 5, 1, 0, 0, 60)},
      {"millisecond 1000", &eastern, Time(2026, 5, 1, 0, 0, 0, 1000)},
      {"year 1600", &eastern, Time(1600, 5, 1)},
  };
  for (const auto& c : cases) {
    SYSTEMTIME out;
    // Each 16-bit field becomes 0xABAB, a value no valid time contains. The first and last fields
    // are checked afterwards, so a write at either end of the record would show.
    std::memset(&out, 0xAB, sizeof out);
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTimeEx(c.zone, &c.utc, &out)) << c.name;
    EXPECT_EQ(out.wYear, 0xABAB) << c.name;
    EXPECT_EQ(out.wMilliseconds, 0xABAB) << c.name;
  }
  SYSTEMTIME out{};
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTimeEx(&eastern, nullptr, &out));
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTimeEx(&eastern, &good, nullptr));
}

// The keys are given out of order on purpose: the real list is sorted, an overridden one must not
// be.
TEST_F(ZonesTest, OverrideReplacesTheListInItsOwnOrder) {
  win32_testing::OverrideZoneList({L"Tokyo Standard Time", L"Bogus Standard Time", L"UTC"});
  const auto zones = ListZones();
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_STREQ(zones[0].TimeZoneKeyName, L"Tokyo Standard Time");
  EXPECT_EQ(zones[0].Bias, -540);
  EXPECT_STREQ(zones[1].TimeZoneKeyName, L"Bogus Standard Time");
  // An unknown key is still listed, but with no bias and no names, and converting with it fails at
  // the end of this block.
  EXPECT_EQ(zones[1].Bias, 0);
  EXPECT_STREQ(zones[1].StandardName, L"");
  EXPECT_STREQ(zones[2].TimeZoneKeyName, L"UTC");
  SYSTEMTIME utc = Time(2026, 1, 1, 20), local{};
  EXPECT_TRUE(SystemTimeToTzSpecificLocalTimeEx(&zones[0], &utc, &local));
  // 20:00 UTC plus nine hours is 05:00 the next day, so a zone from an overridden list converts as
  // usual.
  EXPECT_EQ(local.wDay, 2);
  EXPECT_EQ(local.wHour, 5);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTimeEx(&zones[1], &utc, &local));

  // An empty override is still an override and gives an empty list; only clearing it brings the
  // system's zones back.
  win32_testing::OverrideZoneList({});
  EXPECT_TRUE(ListZones().empty());
  win32_testing::ClearZoneListOverride();
  EXPECT_GT(ListZones().size(), 100u);
}

}  // namespace
