// Thousands of simulated days with fifty daily alarms, random toggles, clock
// jumps back within the day, steps of exactly a minute (the second stays),
// slow ticks across a minute's start, changes of the local zone, skipped
// minutes and countdowns, against a ledger kept by the test: every enabled
// alarm rings exactly once in each minute into which a tick falls, never
// twice (a minute visited again rings again only after the alarm rang in
// another one), and every countdown completes exactly once.
#include <date/tz.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/app_state.h"
#include "platform/linux/testing/testing.h"
#include "render/kit.h"
#include "soak_rig.h"

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

namespace wt = win32_testing;
using std::chrono::minutes;

const std::wstring CountdownText = L"Your countdown has finished.";

struct LedgerAlarm {
  int hour;
  int minute;
  bool enabled = true;
  // The local minute (yyyymmddhhmm) in which it last rang. A minute rings
  // once; visited again, as a clock set back or a change of zone does, it
  // rings again only if the alarm rang in another minute in between.
  int64_t lastRang = -1;
};

// What the test expects, and what it saw, per local minute (yyyymmddhhmm).
struct Ledger {
  std::vector<LedgerAlarm> alarms;
  bool countdownPending = false;
  uint64_t countdownEnd = 0;  // tick at which it is due
  std::multimap<int64_t, std::wstring> expected;
  std::multimap<int64_t, std::wstring> seen;
  std::vector<int64_t> tickMinutes;  // stack of the ticks being handled
  size_t boxesScanned = 0;
  uint64_t rings = 0;
  uint64_t completions = 0;
  uint64_t ticks = 0;
};

Ledger* gLedger = nullptr;

std::wstring RingText(int hour, int minute) {
  wchar_t text[160];
  swprintf(text, 160, L"Your daily %02d:%02d alarm is ringing.", hour, minute);
  return text;
}

int64_t MinuteOf(const SYSTEMTIME& t) {
  return (((t.wYear * 100LL + t.wMonth) * 100 + t.wDay) * 100 + t.wHour) * 100 + t.wMinute;
}

// Box records that appeared since the last scan belong to the tick on top.
void Attribute(int64_t minute) {
  const auto& boxes = wt::MessageBoxes();
  for (; gLedger->boxesScanned < boxes.size(); ++gLedger->boxesScanned) {
    gLedger->seen.emplace(minute, boxes[gLedger->boxesScanned].text);
  }
}

void Expect(const SYSTEMTIME& now, uint64_t tick) {
  const int64_t minute = MinuteOf(now);
  Ledger& l = *gLedger;
  if (l.countdownPending && tick >= l.countdownEnd) {
    l.countdownPending = false;
    l.expected.emplace(minute, CountdownText);
    l.completions++;
  }
  for (LedgerAlarm& a : l.alarms) {
    if (!a.enabled || a.hour != now.wHour || a.minute != now.wMinute) continue;
    if (a.lastRang == minute) continue;
    a.lastRang = minute;
    l.expected.emplace(minute, RingText(a.hour, a.minute));
    l.rings++;
  }
}

// Every tick, also those run by a box's own loop, passes through here first.
LRESULT CALLBACK LedgerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER || wParam != 1 || gLedger == nullptr) {
    return MainWindowProc(window, message, wParam, lParam);
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  if (!gLedger->tickMinutes.empty()) Attribute(gLedger->tickMinutes.back());
  Expect(now, GetTickCount64());
  gLedger->ticks++;
  gLedger->tickMinutes.push_back(MinuteOf(now));
  const LRESULT result = MainWindowProc(window, message, wParam, lParam);
  Attribute(gLedger->tickMinutes.back());
  gLedger->tickMinutes.pop_back();
  return result;
}

struct LedgerCase {
  const char* name;
  const char* zone;
  const char* otherZone;        // the local zone switched to for a tick now and then
  std::vector<int> dstMinutes;  // local minutes (h * 60 + m) around the zone's clock changes
  int days;
  uint64_t seed;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LedgerCase& c, std::ostream* os) { *os << c.name; }

class AlarmLedger : public ::testing::TestWithParam<LedgerCase> {
 protected:
  void SetUp() override {
    wt::ResetLayer();
    wt::UseHeadless();
    gApp = AppState{};
    gRender = RenderState{};
    wt::UseFakeClock(wt::UtcMs(2001, 1, 1, 12), GetParam().zone, 5000000);
    wt::SetMessageBoxPolicy(0);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = LedgerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MarbelquistClockWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // Never shown: the ledger is about ringing, and an unshown window skips the paints.
    window = CreateWindowExW(0, L"MarbelquistClockWindow", L"MarbelquistClock - Time Studio",
                             WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1210, 850, nullptr,
                             nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    gLedger = &ledger;
  }
  void TearDown() override {
    gLedger = nullptr;
    if (IsWindow(window)) DestroyWindow(window);
    wt::ResetLayer();
    gApp = AppState{};
    gRender = RenderState{};
  }

  void Act(Action action, int32_t argument = 0) {
    HandleAction(static_cast<int32_t>(action), argument);
  }
  void AddAlarm(int hour, int minute) {
    while (gApp.alarms.editorHour != hour) Act(Action::AlarmHourUp);
    while (gApp.alarms.editorMinute != minute) Act(Action::AlarmMinuteUp);
    Act(Action::AlarmAdd);
    ledger.alarms.push_back({hour, minute, true, -1});
  }
  void Toggle(size_t index) {
    Act(Action::AlarmToggle, static_cast<int32_t>(index));
    ledger.alarms[index].enabled = !ledger.alarms[index].enabled;
  }
  void StartCountdown(int32_t presetMinutes) {
    Act(Action::CountdownPreset, presetMinutes);
    Act(Action::CountdownStartPause);
    ledger.countdownPending = true;
    ledger.countdownEnd = wt::FakeTick() + static_cast<uint64_t>(presetMinutes) * 60000;
  }

  // One tick at the instant; the tick counter only ever moves forward.
  void TickAt(int64_t utcMs) {
    const int64_t forward = utcMs - wt::FakeUtc();
    wt::SetFakeTick(wt::FakeTick() + static_cast<uint64_t>(std::max<int64_t>(forward, 50)));
    wt::SetFakeUtc(utcMs);
    SendMessageW(window, WM_TIMER, 1, 0);
    Settle();
  }
  // Compares what rang with the ledger once the outermost tick has returned.
  void Settle() {
    ASSERT_EQ(wt::OpenMessageBoxes(), 0);
    EXPECT_EQ(wt::Beeps().size(), wt::MessageBoxes().size()) << "a ring without its beep";
    if (ledger.expected != ledger.seen) {
      ADD_FAILURE() << "rang differently from the ledger near local minute "
                    << (ledger.expected.empty() ? ledger.seen.begin()->first
                                                : ledger.expected.begin()->first)
                    << ": expected " << ledger.expected.size() << ", saw " << ledger.seen.size();
    }
    ledger.expected.clear();
    ledger.seen.clear();
    wt::ClearMessageBoxes();
    wt::ClearBeeps();
    ledger.boxesScanned = 0;
  }

  // The UTC instants at which the local clock shows this minute of this day:
  // none in a gap, two in an overlap.
  static std::vector<int64_t> InstantsOf(const date::time_zone* tz, date::local_days day,
                                         int minuteOfDay) {
    const auto local = day + minutes(minuteOfDay);
    const auto info = tz->get_info(local);
    std::vector<int64_t> out;
    auto add = [&](const date::sys_info& i) {
      const auto sys = date::sys_seconds{(local - i.offset).time_since_epoch()};
      out.push_back(
          std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count());
    };
    if (info.result == date::local_info::unique) add(info.first);
    if (info.result == date::local_info::ambiguous) {
      add(info.first);
      add(info.second);
    }
    return out;
  }

  HWND window = nullptr;
  Ledger ledger;
};

TEST_P(AlarmLedger, EveryEnabledAlarmRingsOncePerMinuteWithATickAndCountdownsCompleteOnce) {
  const LedgerCase& c = GetParam();
  soak::RandomSource rnd(c.seed);
  // Few distinct times, so several alarms share a minute and ring in nested boxes.
  std::vector<int> pool = {0, 23 * 60 + 59, 12 * 60, 7 * 60 + 30};
  pool.insert(pool.end(), c.dstMinutes.begin(), c.dstMinutes.end());
  for (int i = 0; i < 6; ++i) pool.push_back(static_cast<int>(rnd.Pick(1440)));
  for (int i = 0; i < 50; ++i) {
    const int m = pool[rnd.Pick(static_cast<uint32_t>(pool.size()))];
    AddAlarm(m / 60, m % 60);
  }
  std::sort(pool.begin(), pool.end());
  pool.erase(std::unique(pool.begin(), pool.end()), pool.end());

  // MQ_LEDGER_DAYS runs more or fewer days than the case's own number.
  const char* daysOverride = std::getenv("MQ_LEDGER_DAYS");
  const int days = daysOverride != nullptr ? std::atoi(daysOverride) : c.days;
  const date::time_zone* tz = date::locate_zone(c.zone);
  const date::local_days first{date::year{2001} / 1 / 2};
  for (int d = 0; d < days && !HasFailure(); ++d) {
    wt::SetMessageBoxPolicy(static_cast<int>(rnd.Pick(3)));
    if (rnd.Pick(50) == 0) {  // asleep all day: no tick, no ring, the tick counter runs on
      wt::SetFakeTick(wt::FakeTick() + 24ull * 3600 * 1000);
      continue;
    }
    std::vector<int64_t> instants;
    for (int m : pool) {
      for (int64_t at : InstantsOf(tz, first + date::days{d}, m)) instants.push_back(at);
    }
    std::sort(instants.begin(), instants.end());
    for (size_t i = 0; i < instants.size(); ++i) {
      if (rnd.Pick(10) == 0) Toggle(rnd.Pick(50));
      if (rnd.Pick(40) == 0 && !ledger.countdownPending) {
        static constexpr int32_t Presets[] = {1, 5, 10, 25, 45, 60};
        StartCountdown(Presets[rnd.Pick(6)]);
      }
      if (rnd.Pick(8) == 0) continue;  // a minute without a tick is not made up
      if (rnd.Pick(10) == 0) {         // a slow tick: the last one before the minute, the next late
        TickAt(instants[i] - 1 - rnd.Pick(49));
        TickAt(instants[i] + 100 + rnd.Pick(1500));
      }
      std::vector<int64_t> seconds;
      for (int k = 1 + static_cast<int>(rnd.Pick(3)); k > 0; --k)
        seconds.push_back(rnd.Pick(40000));
      std::sort(seconds.begin(), seconds.end());
      for (int64_t s : seconds) TickAt(instants[i] + s);
      if (rnd.Pick(12) == 0) {  // the clock stepped a whole minute: the second is the same
        const int64_t from = wt::FakeUtc();
        TickAt(from + (rnd.Pick(2) == 0 ? 60000 : -60000));
        TickAt(from + 50);
      }
      if (rnd.Pick(20) == 0) {  // the local zone changed for a tick, and back
        wt::SetFakeLocalZone(c.otherZone);
        TickAt(wt::FakeUtc() + 50);
        wt::SetFakeLocalZone(c.zone);
        TickAt(wt::FakeUtc() + 50);
      }
      if (i > 0 && rnd.Pick(15) == 0) {  // the clock set back to an earlier minute of the day
        TickAt(instants[rnd.Pick(static_cast<uint32_t>(i))] + rnd.Pick(40000));
      }
    }
  }
  EXPECT_GT(ledger.rings, static_cast<uint64_t>(days) * 10) << "the ledger saw too few rings";
  EXPECT_GT(ledger.completions, 0u);
  RecordProperty("rings", std::to_string(ledger.rings));
  RecordProperty("countdowns", std::to_string(ledger.completions));
  RecordProperty("ticks", std::to_string(ledger.ticks));
  std::printf("%s: %d days, %llu ticks, %llu rings, %llu countdowns\n", c.name, days,
              static_cast<unsigned long long>(ledger.ticks),
              static_cast<unsigned long long>(ledger.rings),
              static_cast<unsigned long long>(ledger.completions));
}

INSTANTIATE_TEST_SUITE_P(
    TenThousandDays, AlarmLedger,
    ::testing::Values(
        // Clocks go 02:00 -> 03:00 in March and 03:00 -> 02:00 in October.
        LedgerCase{"Berlin", "Europe/Berlin", "America/New_York", {120, 150, 179, 180}, 10000, 11},
        // Half-hour changes: 02:00 -> 02:30 in October and 02:00 -> 01:30 in April.
        LedgerCase{
            "LordHowe", "Australia/Lord_Howe", "Asia/Kolkata", {90, 105, 120, 135}, 10000, 12}),
    [](const ::testing::TestParamInfo<LedgerCase>& info) { return std::string(info.param.name); });

}  // namespace
