// The fake clock seam.
//
// Implements: UseFakeClock, UseRealClock, IsFakeClock, SetFakeUtc,
// SetFakeTick, SetFakeLocalZone, AdvanceFakeTime, FakeUtc, FakeTick, UtcMs,
// installed as the layer's clock hooks, and ResetFakeClock for ResetLayer.
// Limits: the fake local zone is an IANA name looked up in the system's tz
// database; an unknown name (or none) means UTC. A negative AdvanceFakeTime
// moves only the wall clock: the tick never decreases.
#include <date/tz.h>

#include "platform/linux/hooks.h"
#include "platform/linux/kernel32/time_convert.h"
#include "platform/linux/testing/seams_internal.h"
#include "platform/linux/testing/testing.h"

namespace {

struct ClockState {
  int64_t utcMs = 0;                      // fake wall clock, ms since the epoch
  uint64_t tickMs = 0;                    // fake tick counter
  const date::time_zone* zone = nullptr;  // fake local zone; nullptr = UTC
};

ClockState gClock;

const date::time_zone* FindZone(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

int64_t Utc() { return gClock.utcMs; }
uint64_t Tick() { return gClock.tickMs; }

void LocalTime(SYSTEMTIME* out) {
  if (gClock.zone == nullptr) {
    *out = w32::SystemTimeFromMs(gClock.utcMs);
    return;
  }
  const date::sys_time<w32::Milliseconds> utc{w32::Milliseconds{gClock.utcMs}};
  *out = w32::SystemTimeFromMs(gClock.zone->to_local(utc).time_since_epoch().count());
}

}  // namespace

namespace win32_testing {

void UseFakeClock(int64_t utcMs, const char* localZone, uint64_t tickMs) {
  gClock = {utcMs, tickMs, FindZone(localZone)};
  w32::Hooks& h = w32::TestHooks();
  h.utcMs = Utc;
  h.localTime = LocalTime;
  h.tickMs = Tick;
  h.advance = AdvanceFakeTime;
}

void UseRealClock() { ResetFakeClock(); }
bool IsFakeClock() { return w32::TestHooks().utcMs == Utc; }
void SetFakeUtc(int64_t utcMs) { gClock.utcMs = utcMs; }
void SetFakeTick(uint64_t tickMs) { gClock.tickMs = tickMs; }
void SetFakeLocalZone(const char* localZone) { gClock.zone = FindZone(localZone); }

void AdvanceFakeTime(int64_t ms) {
  gClock.utcMs += ms;
  if (ms > 0) gClock.tickMs += static_cast<uint64_t>(ms);  // the tick never runs backwards
}

int64_t FakeUtc() { return gClock.utcMs; }
uint64_t FakeTick() { return gClock.tickMs; }

int64_t UtcMs(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const date::sys_days days{date::year{year} / month / day};
  const auto t = days + std::chrono::hours{hour} + std::chrono::minutes{minute} +
                 std::chrono::seconds{second} + std::chrono::milliseconds{millisecond};
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

void ResetFakeClock() {
  gClock = ClockState{};
  w32::Hooks& h = w32::TestHooks();
  h.utcMs = nullptr;
  h.localTime = nullptr;
  h.tickMs = nullptr;
  h.advance = nullptr;
}

}  // namespace win32_testing
