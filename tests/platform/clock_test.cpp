// The clock: the fake clock seen through GetSystemTime, GetLocalTime and
// GetTickCount64, and the real clocks bounded by the C library's.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/linux/testing/testing.h"

namespace {

using win32_testing::UtcMs;

// A SYSTEMTIME in a form that can be compared and printed. As there, the day of the week (0 is
// Sunday) stands before the day, so {2026, 3, 0, 29, ...} reads as Sunday, 29 March.
struct Fields {
  int year, month, dayOfWeek, day, hour, minute, second, ms;
};

Fields FieldsOf(const SYSTEMTIME& st) {
  return {st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
          st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
}

bool operator==(const Fields& a, const Fields& b) {
  return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day &&
         a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.ms == b.ms;
}

// Used by GoogleTest when a comparison fails; without it the message would show only raw bytes.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << f.year << "-" << f.month << "-" << f.day << " (wd " << f.dayOfWeek << ") " << f.hour
            << ":" << f.minute << ":" << f.second << "." << f.ms;
}

class ClockTest : public ::testing::Test {
 protected:
  // Runs after a failed test too, so a fake clock never leaks into the next test.
  void TearDown() override { win32_testing::UseRealClock(); }
};

// 2000-01-01 is 10957 days of 86400000 ms after the epoch. Dates before 1970 must come out
// negative: 1601, where Windows file times begin, is 134774 days earlier.
TEST_F(ClockTest, UtcMsCountsFromTheEpoch) {
  EXPECT_EQ(UtcMs(1970, 1, 1), 0);
  EXPECT_EQ(UtcMs(2000, 1, 1), 946684800000);
  EXPECT_EQ(UtcMs(2026, 12, 18, 10, 41, 43, 5), 1797590503005);
  EXPECT_EQ(UtcMs(1601, 1, 1), -11644473600000);
}

TEST_F(ClockTest, FakeClockGivesUtcAndLocalTimeInTheFakeZone) {
  // Each entry gives one UTC instant and the fields expected from both calls. The two Berlin
  // entries are 1 ms apart, yet local time jumps from 01:59:59.999 to 03:00, so the offset has to
  // be the one in force at that very instant. Other entries move the date, weekday or year along
  // with the hour.
  const struct {
    const char* name;
    int64_t utc;
    const char* zone;
    Fields system;
    Fields local;
  } cases[] = {
      {"Berlin just before spring forward",
       UtcMs(2026, 3, 29, 0, 59, 59, 999),
       "Europe/Berlin",
       {2026, 3, 0, 29, 0, 59, 59, 999},
       {2026, 3, 0, 29, 1, 59, 59, 999}},
      {"Berlin at spring forward",
       UtcMs(2026, 3, 29, 1, 0, 0, 0),
       "Europe/Berlin",
       {2026, 3, 0, 29, 1, 0, 0, 0},
       {2026, 3, 0, 29, 3, 0, 0, 0}},
      {"New York evening is the next UTC day",
       UtcMs(2026, 12, 19, 3, 30, 0, 250),
       "America/New_York",
       {2026, 12, 6, 19, 3, 30, 0, 250},
       {2026, 12, 5, 18, 22, 30, 0, 250}},
      {"Kiritimati is a day ahead",
       UtcMs(2026, 12, 31, 10, 0, 0, 0),
       "Pacific/Kiritimati",
       {2026, 12, 4, 31, 10, 0, 0, 0},
       {2027, 1, 5, 1, 0, 0, 0, 0}},
      {"Kathmandu's 45 minutes",
       UtcMs(2026, 6, 1, 0, 0, 0, 0),
       "Asia/Kathmandu",
       {2026, 6, 1, 1, 0, 0, 0, 0},
       {2026, 6, 1, 1, 5, 45, 0, 0}},
      {"unknown zone means UTC",
       UtcMs(2024, 2, 29, 23, 59, 59, 1),
       "Mars/Olympus",
       {2024, 2, 4, 29, 23, 59, 59, 1},
       {2024, 2, 4, 29, 23, 59, 59, 1}},
      {"no zone means UTC",
       UtcMs(1601, 1, 1),
       nullptr,
       {1601, 1, 1, 1, 0, 0, 0, 0},
       {1601, 1, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    win32_testing::UseFakeClock(c.utc, c.zone, 5000);
    SYSTEMTIME system{}, local{};
    GetSystemTime(&system);
    GetLocalTime(&local);
    EXPECT_EQ(FieldsOf(system), c.system) << c.name;
    EXPECT_EQ(FieldsOf(local), c.local) << c.name;
    // The tick is set on its own and must not depend on the date or the zone.
    EXPECT_EQ(GetTickCount64(), 5000u) << c.name;
  }
}

TEST_F(ClockTest, FakeClockSeamsMoveWallClockAndTickAsDocumented) {
  // This is 01:59:59.500 in London, still summer time. 500 ms later the offset drops to zero, so
  // local time reads 01:00:00 again while the tick simply goes from 100 to 600.
  win32_testing::UseFakeClock(UtcMs(2026, 10, 25, 0, 59, 59, 500), "Europe/London", 100);
  EXPECT_TRUE(win32_testing::IsFakeClock());
  win32_testing::AdvanceFakeTime(500);  // London falls back at 01:00 UTC
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_EQ(FieldsOf(local), (Fields{2026, 10, 0, 25, 1, 0, 0, 0}));
  EXPECT_EQ(win32_testing::FakeTick(), 600u);
  EXPECT_EQ(win32_testing::FakeUtc(), UtcMs(2026, 10, 25, 1));

  win32_testing::SetFakeUtc(UtcMs(2026, 7, 1, 12));  // the tick stays
  win32_testing::SetFakeLocalZone("Asia/Tokyo");
  GetLocalTime(&local);
  EXPECT_EQ(FieldsOf(local), (Fields{2026, 7, 3, 1, 21, 0, 0, 0}));
  EXPECT_EQ(GetTickCount64(), 600u);

  // 2^31 ms, about 24.8 days, is the first value that does not fit in a signed 32-bit integer.
  win32_testing::SetFakeTick(1u << 31);  // the wall clock stays
  EXPECT_EQ(GetTickCount64(), 1ull << 31);
  EXPECT_EQ(win32_testing::FakeUtc(), UtcMs(2026, 7, 1, 12));

  // A negative step imitates a user setting the clock back. The tick must hold, since code that
  // measures durations counts on it never decreasing.
  win32_testing::AdvanceFakeTime(-3600000);  // the wall clock is set back; the tick holds
  EXPECT_EQ(win32_testing::FakeUtc(), UtcMs(2026, 7, 1, 11));
  EXPECT_EQ(GetTickCount64(), 1ull << 31);

  win32_testing::UseRealClock();
  EXPECT_FALSE(win32_testing::IsFakeClock());
  SYSTEMTIME system{};
  GetSystemTime(&system);
  EXPECT_GE(system.wYear, 2024);
}

// Cuts to whole milliseconds instead of rounding. A reading rounded up could seem later than a
// clock value taken after it.
int64_t RealMs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Treats the fields as UTC whatever they are. For local fields the result is therefore the true
// time plus the zone's offset, which expectLocal subtracts again.
int64_t FieldsAsMs(const SYSTEMTIME& st) {
  return UtcMs(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

// Each value must lie between two readings of the matching system clock, so no tolerance is
// needed. CLOCK_BOOTTIME is the right partner for the tick because it also counts time spent
// suspended.
TEST_F(ClockTest, RealClocksLieBetweenReadingsOfTheSystemClocks) {
  const int64_t before = RealMs(CLOCK_REALTIME);
  const int64_t tickBefore = RealMs(CLOCK_BOOTTIME);
  SYSTEMTIME system{};
  GetSystemTime(&system);
  const ULONGLONG tick = GetTickCount64();
  const int64_t after = RealMs(CLOCK_REALTIME);
  const int64_t tickAfter = RealMs(CLOCK_BOOTTIME);
  EXPECT_GE(FieldsAsMs(system), before);
  EXPECT_LE(FieldsAsMs(system), after);
  EXPECT_GE(static_cast<int64_t>(tick), tickBefore);
  EXPECT_LE(static_cast<int64_t>(tick), tickAfter);
  const int64_t day = FieldsAsMs(system) / 86400000;
  // Adding 11 is adding 4 for Thursday plus 7 to keep the sum positive for days before 1970. Day
  // 20805, 2026-12-18, leaves remainder 1, and (1 + 11) % 7 = 5 is Friday.
  EXPECT_EQ(system.wDayOfWeek, (day % 7 + 11) % 7);  // 1970-01-01 was a Thursday
}

// TZ is read again only when its entry in the environment changes: every way
// of changing it is still seen by the very next call.
TEST_F(ClockTest, RealLocalTimeFollowsTheTzVariable) {
  const char* saved = std::getenv("TZ");
  // The text is copied because the pointer from getenv may be stale once the environment changes.
  // After this, "saved" serves only to tell whether TZ was set.
  const std::string savedTz = saved != nullptr ? saved : "";
  // Takes the zone's offset from the C library, removes it from the local fields and expects the
  // result between two readings of the real clock. It returns the offset in seconds so that
  // callers can check it against a fixed number.
  const auto expectLocal = [](const char* how) {
    const int64_t before = RealMs(CLOCK_REALTIME);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    const int64_t after = RealMs(CLOCK_REALTIME);
    const time_t now = static_cast<time_t>(before / 1000);
    tm parts{};
    localtime_r(&now, &parts);
    const int64_t asUtc = FieldsAsMs(local) - static_cast<int64_t>(parts.tm_gmtoff) * 1000;
    EXPECT_GE(asUtc, before) << how;
    EXPECT_LE(asUtc, after) << how;
    EXPECT_EQ(local.wDayOfWeek, ((FieldsAsMs(local) / 86400000) % 7 + 11) % 7) << how;
    return parts.tm_gmtoff;
  };
  for (const char* zone : {"Asia/Kathmandu", "America/St_Johns", "Pacific/Chatham", "UTC"}) {
    setenv("TZ", zone, 1);
    expectLocal(zone);
  }
  // Kathmandu is 5:45 ahead the whole year, Chatham 12:45 or 13:45: never equal.
  static char kathmandu[] = "TZ=Asia/Kathmandu";
  // putenv places the array itself in the environment instead of a copy, so the storage must
  // outlive the call; hence static.
  static char chatham[] = "TZ=Pacific/Chatham";
  putenv(kathmandu);
  // The fixed 20700 seconds matter: expectLocal alone would pass if both sides still used the same
  // old zone.
  EXPECT_EQ(expectLocal("putenv"), 5 * 3600 + 45 * 60);
  putenv(chatham);
  EXPECT_NE(expectLocal("putenv again"), 5 * 3600 + 45 * 60);
  setenv("MQ_CLOCK_TEST_OTHER", "1", 1);  // a new variable moves or grows the environment
  unsetenv("MQ_CLOCK_TEST_OTHER");
  unsetenv("TZ");
  expectLocal("unset: the system's zone");
  setenv("TZ", "Asia/Kathmandu", 1);
  EXPECT_EQ(expectLocal("set after unset"), 5 * 3600 + 45 * 60);
  // Puts TZ back as it was, including not set at all, and tzset makes the C library take it up for
  // later tests. EXPECT failures do not leave the function, so this is still reached after one.
  if (saved != nullptr) {
    setenv("TZ", savedTz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
