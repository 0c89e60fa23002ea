/*
 * Turns a stream of bounded picks into events against the real main window under a fake clock, and
 * checks the program's state between them. Step draws one weighted event kind and runs it; Check
 * then reads the globals gApp and gRender and returns a line for each broken rule. The choices
 * come from the Source alone, so a given build repeats a run from its seed. Events find buttons
 * through gRender.hitRegions, which reflects the last paint, so those that need a certain page
 * show and paint it first.
 */
#include "soak_rig.h"

#include <date/tz.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>

#include "app/app_state.h"
#include "platform/linux/testing/testing.h"
#include "render/kit.h"
#include "time/calendar_math.h"

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace soak {

namespace wt = win32_testing;

// ---- Sources -----------------------------------------------------------------------
uint32_t RandomSource::Pick(uint32_t bound) {
  // A SplitMix64 step: the state is a plain counter, and the shifts and multiplications scramble a
  // copy of it, so seed 0 works as well as another. The bound must not be 0, as it divides.
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z % bound);
}

// Takes as few bytes as the bound needs, high byte first: with bound 1000 the bytes 01 2C give
// 300. Past the end it reads zeros, so a used-up input keeps returning 0 instead of failing. The
// bound must not be 0.
uint32_t ByteSource::Pick(uint32_t bound) {
  const size_t width = bound <= 0x100 ? 1 : bound <= 0x10000 ? 2 : 4;
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    value = (value << 8) | (pos_ < size_ ? data_[pos_] : 0);
    ++pos_;
  }
  return value % bound;
}

namespace {

// ---- Choices -----------------------------------------------------------------------
constexpr const char* Zones[] = {
    "Europe/Berlin",      "America/New_York",  "Australia/Lord_Howe", "Asia/Kathmandu",
    "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/St_Johns",    "UTC",
};
constexpr int64_t MinUtc = -2145916800000;  // 1902-01-01
constexpr int64_t MaxUtc = 7258118400000;   // 2200-01-01
constexpr int64_t Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;

// Needs lo <= hi and a span that fits in 32 bits. Equal ends still use up one pick.
int32_t Between(Source& s, int32_t lo, int32_t hi) {  // inclusive
  return lo + static_cast<int32_t>(s.Pick(static_cast<uint32_t>(hi - lo + 1)));
}

bool Chance(Source& s, uint32_t percent) { return s.Pick(100) < percent; }

// Bundles what an event may touch, so that the event functions share one signature and fit in the
// Kinds table. It lives for a single Step.
struct Env {
  HWND window;
  Source& src;
  Stats& stats;
};

// ---- Delivery ----------------------------------------------------------------------
// Sent clicks reach the window procedure at once, against the regions of the
// last paint; injected ones wait in the input queue for the next pump.
void Click(Env& e, int x, int y) {
  if (Chance(e.src, 70)) {
    SendMessageW(e.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  } else {
    wt::InjectClick(e.window, x, y);
  }
}

// The right and bottom edges of a RECT are outside it: for 10 to 50 the last inside column is 49.
// Two of the six cases land just past an edge to try the hit test there.
POINT PointIn(Source& s, const RECT& r) {
  switch (s.Pick(6)) {
    case 0: return {r.left, r.top};
    case 1: return {r.right - 1, r.bottom - 1};
    case 2: return {r.right, r.top};    // just outside on the right
    case 3: return {r.left, r.bottom};  // just outside below
    case 4: return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    default: {
      // An empty or inverted rectangle counts as one pixel wide and high, since Pick cannot take
      // 0.
      const LONG w = std::max<LONG>(r.right - r.left, 1), h = std::max<LONG>(r.bottom - r.top, 1);
      return {r.left + static_cast<LONG>(s.Pick(static_cast<uint32_t>(w))),
              r.top + static_cast<LONG>(s.Pick(static_cast<uint32_t>(h)))};
    }
  }
}

// Returns the first region with the action, or null if the last paint made none. The pointer goes
// into the live list, so callers that click repeatedly copy the region first.
const HitRegion* FindRegion(Action action) {
  for (const HitRegion& r : gRender.hitRegions) {
    if (r.action == static_cast<int32_t>(action)) return &r;
  }
  return nullptr;
}

void SendClickOn(HWND window, const HitRegion& r) {
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM((r.rect.left + r.rect.right) / 2, (r.rect.top + r.rect.bottom) / 2));
}

// Shows a page and paints it, so its regions are the current ones.
void ShowPage(Env& e, Page page) {
  // Relies on the navigation regions coming first and in page order, which Check verifies. If the
  // list is too short the page stays as it is, and callers then notice that their button is
  // missing.
  const size_t index = static_cast<size_t>(page);
  if (gRender.hitRegions.size() <= index) return;
  SendClickOn(e.window, gRender.hitRegions[index]);
  wt::RunUntilIdle();
}

void TickOnce(int64_t ms) {
  wt::AdvanceFakeTime(ms);
  wt::RunUntilIdle();
}

// Events that set the wall clock call this right after, before a tick can see the new time.
void ClampClock() { wt::SetFakeUtc(std::clamp(wt::FakeUtc(), MinUtc, MaxUtc)); }

// ---- Events ------------------------------------------------------------------------
void ClickRegion(Env& e) {
  if (gRender.hitRegions.empty()) return;
  const HitRegionList& regions = gRender.hitRegions;
  const HitRegion& r = regions[e.src.Pick(static_cast<uint32_t>(regions.size()))];
  // The point is taken by value before the click, because a message box opened by the click can
  // paint and rebuild the list that r refers to.
  const POINT p = PointIn(e.src, r.rect);
  Click(e, p.x, p.y);
}

void ClickNavigation(Env& e) {
  if (gRender.hitRegions.size() < 6) return;
  const POINT p = PointIn(e.src, gRender.hitRegions[e.src.Pick(6)].rect);
  Click(e, p.x, p.y);
}

void ClickAnywhere(Env& e) {
  RECT client{};
  GetClientRect(e.window, &client);
  switch (e.src.Pick(3)) {
    case 0:
      Click(e, Between(e.src, -80, client.right + 80), Between(e.src, -80, client.bottom + 80));
      return;
    case 1: Click(e, Between(e.src, -32768, 32767), Between(e.src, -32768, 32767)); return;
    default:  // any lParam at all, high bits included
      // The shift binds tighter than the xor: one pick fills bits 16 to 47, the other bits 0 to
      // 31, and the two overlap in the middle.
      SendMessageW(e.window, WM_LBUTTONDOWN, MK_LBUTTON,
                   static_cast<LPARAM>(static_cast<int64_t>(e.src.Pick(0xFFFFFFFFu)) << 16 ^
                                       e.src.Pick(0xFFFFFFFFu)));
  }
}

void Wheel(Env& e) {
  // One notch is 120. The others are no movement, fractions of a notch, several notches, and both
  // ends of the signed 16-bit range.
  static constexpr int Deltas[] = {120, -120, 0, 1, -1, 32767, -32768, 240, -360};
  const int delta =
      Chance(e.src, 50) ? Deltas[e.src.Pick(std::size(Deltas))] : Between(e.src, -32768, 32767);
  if (Chance(e.src, 50)) {
    wt::InjectWheel(e.window, delta, Between(e.src, -100, 2000), Between(e.src, -100, 1400));
  } else {
    SendMessageW(e.window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(200, 200));
  }
}

void Resize(Env& e) {
  // The cases meet at 1034 x 711: the first stays below it in both directions and may even be
  // negative, one hits it exactly, and the usual seven in ten start from it.
  switch (e.src.Pick(10)) {
    case 0:
      wt::InjectResize(e.window, Between(e.src, -5000, 1033), Between(e.src, -5000, 710));
      break;
    case 1:
      // Huge, and rare: the paint of a big bitmap dominates the run time.
      wt::InjectResize(e.window, Between(e.src, 1600, 3840), Between(e.src, 1100, 2160));
      break;
    case 2: wt::InjectResize(e.window, 1034, 711); break;
    default: wt::InjectResize(e.window, Between(e.src, 1034, 1300), Between(e.src, 711, 900));
  }
  wt::RunUntilIdle();
}

// Smaller and back before the window paints again: the paint's surface is
// a new one, whatever its size says.
void ResizeAndBack(Env& e) {
  RECT client{};
  GetClientRect(e.window, &client);
  wt::InjectResize(e.window, Between(e.src, 0, client.right), Between(e.src, 0, client.bottom));
  wt::InjectResize(e.window, client.right, client.bottom);
  wt::RunUntilIdle();
}

void Minimize(Env& e) {
  wt::InjectMinimize(e.window);
  if (Chance(e.src, 50)) wt::RunFor(50 * Between(e.src, 1, 4));
  // In four of ten cases the window is left minimized, so the next events meet it in that state.
  if (Chance(e.src, 60)) wt::InjectRestore(e.window);
  wt::RunUntilIdle();
}

void Pump(Env&) { wt::RunUntilIdle(); }

// A tick sent straight to the window procedure: the repaint it asks for waits
// for the next pump, while a box it opens runs its own loop, paints included.
void Tick(Env& e) {
  wt::AdvanceFakeTime(Between(e.src, 1, 120));
  // Timer 1 is the usual tick. The remaining five percent draw from 0 to 3, so now and then an id
  // arrives that is not the tick's.
  const WPARAM id = Chance(e.src, 95) ? 1 : e.src.Pick(4);
  SendMessageW(e.window, WM_TIMER, id, 0);
}

void RunTicks(Env& e) { wt::RunFor(50 * Between(e.src, 1, 8)); }

void ClockJump(Env& e) {
  static constexpr int64_t Units[] = {Second, Minute, Hour, Day, 30 * Day};
  const int64_t unit = Units[e.src.Pick(std::size(Units))];
  // The largest jump is 59 times 30 days, 1770 days either way. Units of a minute or more leave
  // the second unchanged, so the clock can show a different minute with the same second.
  const int64_t delta = unit * Between(e.src, 1, 59) * (Chance(e.src, 50) ? 1 : -1);
  wt::SetFakeUtc(wt::FakeUtc() + delta);
  ClampClock();
  TickOnce(50);
}

// A local clock change of the zone around the given year: the rule's own instant.
int64_t TransitionNear(const char* zone, int year, bool second) {
  using namespace std::chrono;
  const auto* tz = date::locate_zone(zone);
  const auto probe = date::sys_days{date::year{year} / (second ? 12 : 6) / 1};
  // The info describes the period of constant offset that contains the probe, and its begin is the
  // change that started it. For Berlin in 2020 the June probe gives 29 March 01:00 UTC and the
  // December probe 25 October 01:00 UTC. A zone without changes that year yields its last earlier
  // one.
  const auto info = tz->get_info(time_point_cast<seconds>(probe));
  return duration_cast<milliseconds>(info.begin.time_since_epoch()).count();
}

void DstInstant(Env& e) {
  // The last entry, UTC, is left out because it has no clock change to find; it must stay last in
  // Zones.
  const char* zone = Zones[e.src.Pick(std::size(Zones) - 1)];
  wt::SetFakeLocalZone(zone);
  const int64_t at = TransitionNear(zone, Between(e.src, 1975, 2060), Chance(e.src, 50));
  // Starts within three seconds of the change, or a minute before that, so the ticks below can
  // cross it: from 3000 ms before, steps of 1200 ms pass it on the third.
  wt::SetFakeUtc(at + Between(e.src, -3000, 3000) + (Chance(e.src, 30) ? -Minute : 0));
  ClampClock();
  for (int i = Between(e.src, 1, 4); i > 0; --i) TickOnce(Between(e.src, 50, 1500));
}

void TickJump(Env& e) {
  static constexpr uint64_t Units[] = {1, Second, Hour, Day, 365 * Day};
  // Only the tick counter moves here; the wall clock is not set, so the two drift apart as they
  // would on a machine whose clock was corrected.
  wt::SetFakeTick(wt::FakeTick() + Units[e.src.Pick(std::size(Units))] * e.src.Pick(100));
  wt::RunUntilIdle();
}

void ZoneChange(Env& e) {
  wt::SetFakeLocalZone(Zones[e.src.Pick(std::size(Zones))]);
  TickOnce(50);
}

void LapBurst(Env& e) {
  ShowPage(e, Page::Stopwatch);
  // A running stopwatch is left alone, because the same button would pause it.
  if (!gApp.stopwatch.running) {
    if (const HitRegion* start = FindRegion(Action::StopwatchStartPause))
      SendClickOn(e.window, *start);
  }
  const HitRegion* lap = FindRegion(Action::StopwatchLap);
  if (lap == nullptr) return;
  const HitRegion copy = *lap;
  for (int i = Between(e.src, 1, 1500); i > 0; --i) {
    SendClickOn(e.window, copy);
    // Time moves only at every 64th click, so long runs of laps share one tick value. Check
    // accepts equal laps for that reason.
    if (i % 64 == 0) wt::SetFakeTick(wt::FakeTick() + e.src.Pick(5000));
  }
}

// Steps the editor with its own buttons to the local time or a minute or two after.
void SetEditorNearNow(Env& e) {
  const HitRegion* hourUp = FindRegion(Action::AlarmHourUp);
  const HitRegion* minuteUp = FindRegion(Action::AlarmMinuteUp);
  if (hourUp == nullptr || minuteUp == nullptr) return;
  const HitRegion hour = *hourUp, minute = *minuteUp;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const int32_t target = (now.wMinute + static_cast<int32_t>(e.src.Pick(3))) % 60;
  // Each loop allows one full turn of its dial, so a button that has no effect ends the loop
  // instead of hanging the run.
  for (int i = 0; i < 24 && gApp.alarms.editorHour != now.wHour; ++i) SendClickOn(e.window, hour);
  for (int i = 0; i < 60 && gApp.alarms.editorMinute != target; ++i) SendClickOn(e.window, minute);
}

void AlarmBurst(Env& e) {
  ShowPage(e, Page::Alarms);
  // Keeps the list from growing without end: a burst adds at most 200, and only from 1500 or
  // fewer. Above that it removes at most 1000, which leaves at least 501.
  const bool shrink = gApp.alarms.alarms.size() > 1500;
  const HitRegion* hit = FindRegion(shrink ? Action::AlarmRemove : Action::AlarmAdd);
  if (hit == nullptr) return;
  const HitRegion copy = *hit;
  for (int i = Between(e.src, 1, shrink ? 1000 : 200); i > 0; --i) {
    // Alarms at the current local time and the next few minutes, so the
    // ringing runs with hundreds of boxes at times.
    if (!shrink && Chance(e.src, 2)) SetEditorNearNow(e);
    SendClickOn(e.window, copy);
  }
}

// Long runs of PREV or NEXT, so the month steps meet the year bounds.
void MonthBurst(Env& e) {
  ShowPage(e, Page::Calendar);
  const bool back = Chance(e.src, 60);
  const HitRegion* step = FindRegion(back ? Action::CalendarPrevMonth : Action::CalendarNextMonth);
  if (step == nullptr) return;
  const HitRegion copy = *step;
  // From 2026 the year 1601 is about 5100 months back, within reach of an ordinary burst, while
  // 9999 is about 95700 months ahead and needs the rare run of 100000.
  const int count = Chance(e.src, 3) ? 100000 : Between(e.src, 1, 6000);
  for (int i = 0; i < count; ++i) SendClickOn(e.window, copy);
}

void BoxPolicy(Env& e) { wt::SetMessageBoxPolicy(static_cast<int>(e.src.Pick(7))); }

// The weight counts only in relation to the sum of the weights, so an entry can be added without
// adjusting the others.
struct EventKind {
  const char* name;
  void (*run)(Env&);
  uint32_t weight;
};

// Weights in parts per thousand or so. Events that run the loop paint when
// something was invalidated, and a paint costs far more than any other event,
// so most events are sent input that waits for the next paint.
constexpr EventKind Kinds[] = {
    {"click-region", ClickRegion, 300},
    {"click-nav", ClickNavigation, 60},
    {"click-anywhere", ClickAnywhere, 120},
    {"wheel", Wheel, 100},
    {"resize", Resize, 3},
    {"resize-and-back", ResizeAndBack, 2},
    {"minimize", Minimize, 2},
    {"pump", Pump, 8},
    {"tick", Tick, 120},
    {"run-ticks", RunTicks, 1},
    {"clock-jump", ClockJump, 5},
    {"dst-instant", DstInstant, 2},
    {"tick-jump", TickJump, 3},
    {"zone-change", ZoneChange, 1},
    {"lap-burst", LapBurst, 1},
    {"alarm-burst", AlarmBurst, 1},
    {"box-policy", BoxPolicy, 3},
    {"month-burst", MonthBurst, 1},
};

// Walks the table and subtracts weights until the pick falls inside one. With the present sum of
// 733, a pick of 400 passes click-region (100 left) and click-nav (40 left) and lands in
// click-anywhere. The final return only satisfies the compiler, since the pick is below the sum.
const EventKind& PickKind(Source& s) {
  uint32_t total = 0;
  for (const EventKind& k : Kinds) total += k.weight;
  uint32_t pick = s.Pick(total);
  for (const EventKind& k : Kinds) {
    if (pick < k.weight) return k;
    pick -= k.weight;
  }
  return Kinds[0];
}

std::string Line(const char* what, long long value) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%s (%lld)", what, value);
  return buffer;
}

}  // namespace

// ---- Rig ---------------------------------------------------------------------------
Rig::Rig(double scale) {
  wt::ResetLayer();
  wt::UseHeadless();
  wt::SetHeadlessScale(scale);
  // The globals start over together with the layer, before a window exists that reads them. Check
  // compares the layer's live GDI objects with the fonts cached in gRender, so neither may carry
  // over from an earlier rig.
  gApp = AppState{};
  gRender = RenderState{};
  wt::UseFakeClock(wt::UtcMs(2026, 3, 5, 13, 5, 10), "Europe/Berlin", 1000000);
  wt::OverrideLocale("en_US");
  wt::SetMessageBoxPolicy(0);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"MarbelquistClockWindow";
  RegisterClassExW(&wc);
  window_ = CreateWindowExW(0, L"MarbelquistClockWindow", L"MarbelquistClock - Time Studio",
                            WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1210, 850, nullptr,
                            nullptr, wc.hInstance, nullptr);
  ShowWindow(window_, SW_SHOWDEFAULT);
  UpdateWindow(window_);
  wt::RunUntilIdle();
  // Left at 0 although the window has already painted, so the first Check also counts and examines
  // those paints.
  lastPaints_ = 0;
}

Rig::~Rig() {
  // The window goes first, while the state its procedure may use is still in place.
  if (IsWindow(window_)) DestroyWindow(window_);
  wt::ResetLayer();
  gApp = AppState{};
  gRender = RenderState{};
}

const char* Rig::Step(Source& source) {
  Env env{window_, source, stats_};
  const EventKind& kind = PickKind(source);
  kind.run(env);
  stats_.events++;
  stats_.maxAlarms = std::max<uint64_t>(stats_.maxAlarms, gApp.alarms.alarms.size());
  stats_.maxLaps = std::max<uint64_t>(stats_.maxLaps, gApp.stopwatch.laps.size());
  stats_.minShownYear = std::min(stats_.minShownYear, gApp.calendar.shownYear);
  stats_.maxShownYear = std::max(stats_.maxShownYear, gApp.calendar.shownYear);
  // The box records are the test's memory, not the program's: keep them short.
  if (wt::OpenMessageBoxes() == 0 && wt::MessageBoxes().size() > 256) {
    // The count is saved before the records are dropped, so the total is this sum plus whatever is
    // still recorded. An open box blocks the cleanup.
    stats_.boxes += wt::MessageBoxes().size();
    wt::ClearMessageBoxes();
    wt::ClearBeeps();
  }
  return kind.name;
}

// Collects the broken rules instead of stopping at the first; an empty result means that none
// broke. It also adds up the paints in the statistics, so they are current only after a call.
std::vector<std::string> Rig::Check() {
  std::vector<std::string> broken;
  const int page = static_cast<int>(gApp.currentPage);
  if (page < 0 || page > 5) broken.push_back(Line("currentPage out of 0..5", page));
  const CalendarState& cal = gApp.calendar;
  // The month is tested first, because the length of the month is only meaningful for 1 to 12.
  if (cal.shownMonth < 1 || cal.shownMonth > 12) {
    broken.push_back(Line("shownMonth out of 1..12", cal.shownMonth));
  } else if (cal.selectedDay < 1 || cal.selectedDay > DaysInMonth(cal.shownYear, cal.shownMonth)) {
    broken.push_back(Line("selectedDay outside the month", cal.selectedDay));
  }
  // The clock stays within 1902..2200, so TODAY keeps the year inside the bound too.
  if (cal.shownYear < 1601 || cal.shownYear > 9999) {
    broken.push_back(Line("shownYear out of 1601..9999", cal.shownYear));
  }
  if (gApp.countdown.remainingMs > gApp.countdown.durationMs) {
    broken.push_back(
        Line("remainingMs above durationMs", static_cast<long long>(gApp.countdown.remainingMs)));
  }
  const auto& laps = gApp.stopwatch.laps;
  if (!std::is_sorted(laps.begin(), laps.end())) broken.push_back("laps decrease");
  if (gApp.alarms.scrollOffset < 0)
    broken.push_back(Line("scrollOffset negative", gApp.alarms.scrollOffset));
  for (const AlarmEntry& a : gApp.alarms.alarms) {
    if (a.hour < 0 || a.hour > 23 || a.minute < 0 || a.minute > 59) {
      // Hour and minute share one number: 24:05 is reported as 2405. One bad alarm is enough, as
      // thousands could otherwise repeat the same line.
      broken.push_back(Line("alarm time out of range", a.hour * 100 + a.minute));
      break;
    }
  }
  const auto& regions = gRender.hitRegions;
  // With fewer than six regions this is false from the start, and the loop never indexes past the
  // end.
  bool navigationFirst = regions.size() >= 6;
  for (size_t i = 0; navigationFirst && i < 6; ++i) {
    navigationFirst = regions[i].action == static_cast<int32_t>(Action::SelectPage) &&
                      regions[i].argument == static_cast<int32_t>(i);
  }
  if (!navigationFirst)
    broken.push_back(Line("navigation regions not first", static_cast<long long>(regions.size())));
  const int paints = wt::PaintCount(window_);
  // The GDI count is examined only if something was painted since the last call. Cached fonts may
  // outlive a paint, but a bitmap, brush or DC may not: five fonts and six live objects mean that
  // one was left behind.
  if (paints != lastPaints_) {
    stats_.paints += static_cast<uint64_t>(paints - lastPaints_);
    lastPaints_ = paints;
    const int live = wt::LiveGdiObjects();
    if (live != static_cast<int>(gRender.fonts.size())) {
      broken.push_back(Line("live GDI objects after a paint differ from the cached fonts", live));
    }
  }
  // A box runs its own loop inside the event that opened it, so by now it must have closed.
  if (wt::OpenMessageBoxes() != 0)
    broken.push_back(Line("message box left open", wt::OpenMessageBoxes()));
  return broken;
}

// The first two fields of statm are the total and the resident size in pages, so 2000 resident
// pages of 4096 bytes give 8192000. Returns 0 if the file cannot be opened or parsed, which
// callers cannot tell from a measurement.
uint64_t ResidentBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  const int got = std::fscanf(statm, "%llu %llu", &size, &resident);
  std::fclose(statm);
  return got == 2 ? resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace soak
