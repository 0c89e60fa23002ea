// The clock: wall-clock time, local time and the tick counter.
//
// Implements: GetSystemTime, GetLocalTime, GetTickCount64 and w32::NowUtcMs,
// each answered by the test build's clock hook when one is installed.
// Limits: the local zone is the C library's (TZ, else /etc/localtime),
// re-read when TZ changes. The tick counter is CLOCK_BOOTTIME, so it counts
// suspended time, like Windows.
#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/linux/hooks.h"
#include "platform/linux/internal.h"
#include "platform/linux/kernel32/time_convert.h"

namespace {

int64_t RealUtcMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// localtime_r alone does not notice a changed TZ or /etc/localtime, and
// tzset looks at the file on every call: look when TZ changes, and otherwise
// once a second, which is as often as a shown time can tell.
// Returns true when the zone may have changed since the last call.
bool RefreshZone(time_t now) {
  static std::string lastTz;
  static time_t lastSecond = -1;
  static bool lastHadTz = false;
  const char* tz = std::getenv("TZ");
  const bool changed = (tz != nullptr) != lastHadTz || (tz && lastTz != tz);
  if (!changed && now == lastSecond) return false;
  tzset();
  lastHadTz = tz != nullptr;
  lastTz = tz ? tz : "";
  lastSecond = now;
  return true;
}

SYSTEMTIME RealLocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The tick asks twenty times a second; the broken-down second is kept
  // until the second or the zone changes.
  static tm parts{};
  static time_t partsSecond = -1;
  if (RefreshZone(ts.tv_sec) || ts.tv_sec != partsSecond) {
    localtime_r(&ts.tv_sec, &parts);
    partsSecond = ts.tv_sec;
  }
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
  if (time == nullptr) return;
  if (auto hook = w32::TestHooks().localTime) {
    hook(time);
  } else {
    *time = RealLocalTime();
  }
}

ULONGLONG GetTickCount64(void) {
  if (auto hook = w32::TestHooks().tickMs) return hook();
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

// ---- Layer ------------------------------------------------------------------------
namespace w32 {

int64_t NowUtcMs() {
  if (auto hook = TestHooks().utcMs) return hook();
  return RealUtcMs();
}

}  // namespace w32
