// The clock: wall-clock time, local time and the tick counter.
//
// Implements: GetSystemTime, GetLocalTime, GetTickCount64 and w32::NowUtcMs,
// each answered by the test build's clock hook when one is installed.
// Limits: the local zone is the C library's (TZ, else /etc/localtime). TZ is
// read once and again only after the environment's TZ entry was replaced or
// moved (setenv, unsetenv, putenv); with TZ unset, /etc/localtime is looked
// at once a second (the C library reads a named zone's file only when TZ
// changes). The tick counter is CLOCK_BOOTTIME, so it counts
// suspended time, like Windows.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>  // environ

#include <cstring>

#include "platform/linux/hooks.h"
#include "platform/linux/internal.h"
#include "platform/linux/kernel32/time_convert.h"

namespace {

int64_t RealUtcMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Where TZ stood in the environment when it was last read: the slot that held
// "TZ=..." (or the terminating null when there was none) and what it held.
// setenv, unsetenv and putenv replace that pointer, shift the entries or move
// the array, so two comparisons tell whether TZ may have changed without
// walking the environment on every call.
struct TzEntry {
  char** environment = nullptr;
  char** slot = nullptr;
  char* value = nullptr;
};

TzEntry ReadTzEntry() {
  TzEntry e{environ, nullptr, nullptr};
  if (environ == nullptr) return e;
  char** at = environ;
  while (*at != nullptr && std::strncmp(*at, "TZ=", 3) != 0) ++at;
  e.slot = at;
  e.value = *at;
  return e;
}

bool TzEntryMoved(const TzEntry& e) {
  // The slot is read only while the array is the same one, so never freed.
  return environ != e.environment || (e.slot != nullptr && *e.slot != e.value);
}

// Which file /etc/localtime was when last looked at.
struct ZoneFile {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
};

// True when /etc/localtime became another file or was rewritten; a new
// link to another zone is another file.
bool ZoneFileChanged(ZoneFile& known) {
  struct stat st {};
  ZoneFile now;
  if (stat("/etc/localtime", &st) == 0) now = {true, st.st_dev, st.st_ino, st.st_mtim};
  const bool changed = now.present != known.present || now.device != known.device ||
                       now.inode != known.inode || now.modified.tv_sec != known.modified.tv_sec ||
                       now.modified.tv_nsec != known.modified.tv_nsec;
  known = now;
  return changed;
}

// localtime_r alone does not notice a changed TZ or /etc/localtime. The zone
// is loaded again when TZ changes and, with TZ unset, when /etc/localtime
// changed, looked at once a second, which is as often as a shown time can
// tell: the cases in which tzset itself would reload it, without the copy of
// the name it makes on every call. (With TZ set the C library reads the
// named zone's file only when TZ changes.)
struct LocalClock {
  bool started = false;
  TzEntry tz;
  ZoneFile file;
  time_t second = -1;  // the second `parts` shows
  tm parts{};
};

LocalClock gLocalClock;

SYSTEMTIME RealLocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  LocalClock& c = gLocalClock;
  // Twenty calls a second ask for the same second: it is broken down once.
  const bool tzMoved = !c.started || TzEntryMoved(c.tz);
  if (tzMoved || ts.tv_sec != c.second) {
    bool reload = tzMoved;
    if (tzMoved) c.tz = ReadTzEntry();
    if (c.tz.value == nullptr && ZoneFileChanged(c.file)) reload = true;
    c.started = true;
    if (reload) tzset();
    localtime_r(&ts.tv_sec, &c.parts);
    c.second = ts.tv_sec;
  }
  const tm& parts = c.parts;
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
