// The clock: wall-clock time, local time and the tick counter, real or fake.
//
// Implements: GetSystemTime, GetLocalTime, GetTickCount64, w32::NowUtcMs,
// w32::ResetClock and the fake-clock seams of testing.h (UseFakeClock,
// UseRealClock, IsFakeClock, SetFakeUtc, SetFakeTick, SetFakeLocalZone,
// AdvanceFakeTime, FakeUtc, FakeTick, UtcMs).
// Limits: the real local zone is the C library's (TZ, else /etc/localtime),
// re-read when TZ changes. The fake local zone is an IANA name looked up in
// the system's tz database; an unknown name (or none) means UTC. The tick
// counter is CLOCK_BOOTTIME, so it counts suspended time, like Windows. A
// negative AdvanceFakeTime moves only the wall clock: the tick never decreases.
#include <date/tz.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/linux/internal.h"
#include "platform/linux/testing/testing.h"
#include "platform/linux/kernel32/time_convert.h"

namespace {

struct ClockState {
  bool fake = false;                          // tests drive the clock
  int64_t fakeUtcMs = 0;                      // fake wall clock, ms since the epoch
  uint64_t fakeTickMs = 0;                    // fake tick counter
  const date::time_zone* fakeZone = nullptr;  // fake local zone; nullptr = UTC
};

ClockState gClock;

int64_t RealUtcMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const date::time_zone* FindZone(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

SYSTEMTIME FakeLocalTime() {
  if (gClock.fakeZone == nullptr) return w32::SystemTimeFromMs(gClock.fakeUtcMs);
  const date::sys_time<w32::Milliseconds> utc{w32::Milliseconds{gClock.fakeUtcMs}};
  const auto local = gClock.fakeZone->to_local(utc);
  return w32::SystemTimeFromMs(local.time_since_epoch().count());
}

// localtime_r alone does not notice a changed TZ or /etc/localtime, and
// tzset looks at the file on every call: look when TZ changes, and otherwise
// once a second, which is as often as a shown time can tell.
void RefreshZone(time_t now) {
  static std::string lastTz;
  static time_t lastSecond = -1;
  static bool lastHadTz = false;
  const char* tz = std::getenv("TZ");
  const bool changed = (tz != nullptr) != lastHadTz || (tz && lastTz != tz);
  if (!changed && now == lastSecond) return;
  tzset();
  lastHadTz = tz != nullptr;
  lastTz = tz ? tz : "";
  lastSecond = now;
}

SYSTEMTIME RealLocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  RefreshZone(ts.tv_sec);
  tm parts{};
  localtime_r(&ts.tv_sec, &parts);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(parts.tm_year + 1900);
  st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  st.wDay = static_cast<WORD>(parts.tm_mday);
  st.wHour = static_cast<WORD>(parts.tm_hour);
  st.wMinute = static_cast<WORD>(parts.tm_min);
  st.wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);  // leap second
  st.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
  return st;
}

}  // namespace

// ---- Win32 ----------------------------------------------------------------------
void GetSystemTime(LPSYSTEMTIME time) {
  if (time != nullptr) *time = w32::SystemTimeFromMs(w32::NowUtcMs());
}

void GetLocalTime(LPSYSTEMTIME time) {
  if (time != nullptr) *time = gClock.fake ? FakeLocalTime() : RealLocalTime();
}

ULONGLONG GetTickCount64(void) {
  if (gClock.fake) return gClock.fakeTickMs;
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

// ---- Layer ------------------------------------------------------------------------
namespace w32 {

int64_t NowUtcMs() { return gClock.fake ? gClock.fakeUtcMs : RealUtcMs(); }

void ResetClock() { gClock = ClockState{}; }

}  // namespace w32

// ---- Test seams ---------------------------------------------------------------------
namespace win32_testing {

void UseFakeClock(int64_t utcMs, const char* localZone, uint64_t tickMs) {
  gClock.fake = true;
  gClock.fakeUtcMs = utcMs;
  gClock.fakeTickMs = tickMs;
  gClock.fakeZone = FindZone(localZone);
}

void UseRealClock() { w32::ResetClock(); }
bool IsFakeClock() { return gClock.fake; }
void SetFakeUtc(int64_t utcMs) { gClock.fakeUtcMs = utcMs; }
void SetFakeTick(uint64_t tickMs) { gClock.fakeTickMs = tickMs; }
void SetFakeLocalZone(const char* localZone) { gClock.fakeZone = FindZone(localZone); }

void AdvanceFakeTime(int64_t ms) {
  gClock.fakeUtcMs += ms;
  if (ms > 0) gClock.fakeTickMs += static_cast<uint64_t>(ms);  // the tick never runs backwards
}

int64_t FakeUtc() { return gClock.fakeUtcMs; }
uint64_t FakeTick() { return gClock.fakeTickMs; }

int64_t UtcMs(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const date::sys_days days{date::year{year} / month / day};
  const auto t = days + std::chrono::hours{hour} + std::chrono::minutes{minute} +
                 std::chrono::seconds{second} + std::chrono::milliseconds{millisecond};
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace win32_testing
