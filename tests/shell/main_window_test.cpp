// The real window procedure on the headless backend with the fake clock:
// the tick's repaint rule, click and wheel routing, the topmost switch,
// the minimum size and shut-down.
#include <functional>

#include "support/app_harness.h"

namespace {

using namespace harness;

// Opens the real main window on the headless backend and sends it ticks, clicks, wheel turns and
// actions, then reads the global state, the window's details and its paint count. Most checks
// count repaints: pending work is drained, something is done, the queue is drained again, and the
// difference is compared. Clicks are resolved against the regions left by the last paint, so a
// test has to paint a page before clicking on it. The closing test runs wWinMain itself instead of
// using the fixture's window.
class ShellTest : public AppTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the window takes its starting calendar day and
    // alarm time from the clock when it is created.
    AppTest::SetUp();
    window = OpenMainWindow();
  }
  // Repaints caused by what `act` does, once everything pending has run.
  template <typename F>
  int RepaintsDuring(F act) {
    // Without this, a paint still pending from earlier work would be counted as caused by act.
    wt::RunUntilIdle();
    int before = wt::PaintCount(window);
    act();
    wt::RunUntilIdle();
    return wt::PaintCount(window) - before;
  }
  // Sets the page directly, without an action, and lets the paint finish so that the hit regions
  // belong to that page.
  void ShowPage(Page page) {
    gApp.currentPage = page;
    InvalidateRect(window, nullptr, FALSE);
    wt::RunUntilIdle();
  }
  HWND window = nullptr;
};

TEST_F(ShellTest, StartsWithOnePaintAndTheInitialState) {
  EXPECT_EQ(wt::PaintCount(window), 1);
  EXPECT_EQ(gApp.mainWindow, window);
  EXPECT_EQ(gApp.currentPage, Page::Dashboard);
  // Created at 10:20 on 15 July 2026: calendar on today, alarm editor an hour ahead.
  EXPECT_EQ(gApp.calendar.shownYear, 2026);
  EXPECT_EQ(gApp.calendar.shownMonth, 7);
  EXPECT_EQ(gApp.calendar.selectedDay, 15);
  EXPECT_EQ(gApp.alarms.editorHour, 11);
  EXPECT_EQ(gApp.alarms.editorMinute, 20);
  wt::WindowInfo info = wt::Inspect(window);
  EXPECT_TRUE(info.visible);
  EXPECT_EQ(info.client.right - info.client.left, 1194);
  EXPECT_EQ(info.client.bottom - info.client.top, 811);
}

TEST_F(ShellTest, FirstTickRepaintsThenOncePerSecondAtRest) {
  EXPECT_EQ(RepaintsDuring([] { wt::RunFor(50); }), 1);
  // Holds the clock's second at the last paint. The first tick finds no match with it and
  // repaints; later ticks at rest repaint only when the second changes.
  EXPECT_EQ(gApp.lastPaintedSecond, 30);
  EXPECT_EQ(RepaintsDuring([] { wt::RunFor(60000); }), 60);
}

TEST_F(ShellTest, RepaintRateFollowsWhatIsShown) {
  struct Case {
    const char* name;
    Page page;
    bool stopwatchRunning;
    bool countdownRunning;
    // Over 10 seconds, 200 repaints means one for every 50 ms tick, and 10 means one per second.
    // The fast rate needs both a running timer and its own page on screen.
    int repaintsIn10s;
  } cases[] = {
      {"at rest", Page::Dashboard, false, false, 10},
      {"stopwatch running, dashboard shown", Page::Dashboard, true, false, 10},
      {"stopwatch running and shown", Page::Stopwatch, true, false, 200},
      {"stopwatch paused and shown", Page::Stopwatch, false, false, 10},
      {"countdown running, stopwatch shown", Page::Stopwatch, false, true, 10},
      {"countdown running and shown", Page::Countdown, false, true, 200},
  };
  wt::RunFor(50);  // the first tick
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPage(c.page);
    gApp.stopwatch.running = c.stopwatchRunning;
    gApp.stopwatch.startTick = wt::FakeTick();
    gApp.countdown.running = c.countdownRunning;
    // An hour is far more than the 10 seconds measured, so the countdown cannot finish during the
    // case.
    gApp.countdown.remainingMs = 3600000;
    gApp.countdown.startTick = wt::FakeTick();
    EXPECT_EQ(RepaintsDuring([] { wt::RunFor(10000); }), c.repaintsIn10s);
  }
  gApp.stopwatch.running = false;
  gApp.countdown.running = false;
}

TEST_F(ShellTest, ClicksOnEdgesAndGapsSelectNothing) {
  struct Case {
    int x, y;
    bool selects;  // selects the second navigation entry (14, 178, 201, 222)
  } cases[] = {
      {14, 178, true},   {200, 221, true}, {100, 200, true},  {201, 200, false},
      {100, 222, false}, {13, 200, false}, {100, 170, false}, {230, 20, false},
  };
  // Left and top edges belong to a region, right and bottom edges do not: (14, 178) and (200, 221)
  // hit, while x 201 or y 222 misses. A miss must not repaint either.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    ShowPage(Page::Dashboard);
    int repaints = RepaintsDuring([&] { wt::InjectClick(window, c.x, c.y); });
    EXPECT_EQ(gApp.currentPage, c.selects ? Page::WorldClocks : Page::Dashboard);
    EXPECT_EQ(repaints, c.selects ? 1 : 0);
  }
}

TEST_F(ShellTest, LaterRegionWinsWhereRegionsOverlap) {
  // These are added behind the regions of the last paint, so they also win over whatever the page
  // has at the same place.
  RegisterRegion({300, 300, 400, 400}, Action::SelectPage, 2);
  RegisterRegion({350, 350, 450, 450}, Action::SelectPage, 3);
  struct Case {
    int x, y;
    Page page;
  } cases[] = {
      {360, 360, Page::Countdown}, {320, 320, Page::Stopwatch}, {420, 420, Page::Countdown}};
  for (const Case& c : cases) {
    // Sent directly, so no paint rebuilds the list between the clicks.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(gApp.currentPage, c.page) << c.x << ", " << c.y;
  }
}

TEST_F(ShellTest, ClickCoordinatesAreSigned) {
  RegisterRegion({-10, -10, 10, 10}, Action::ToggleClockFormat, 0);
  // Each coordinate travels as 16 bits, so -5 arrives as 0xFFFB. Read without its sign it would
  // become 65531 and miss the region.
  SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -5));
  EXPECT_TRUE(gApp.use24Hour);
}

TEST_F(ShellTest, QueuedClicksResolveAgainstTheSamePaint) {
  // The first click leaves the dashboard; the second still hits the
  // dashboard's format button because no paint ran in between.
  const HitRegion* stopwatch = nullptr;
  const HitRegion* format = nullptr;
  for (const HitRegion& r : gRender.hitRegions) {
    // The navigation column also has an entry that selects the stopwatch. Requiring a left edge
    // beyond 215 picks the one inside the page, which is gone once another page is painted.
    if (r.action == static_cast<int32_t>(Action::SelectPage) && r.argument == 2 &&
        r.rect.left > 215) {
      stopwatch = &r;
    }
    if (r.action == static_cast<int32_t>(Action::ToggleClockFormat)) format = &r;
  }
  ASSERT_NE(stopwatch, nullptr);
  ASSERT_NE(format, nullptr);
  // The points are copied out before any click, because the next paint rebuilds the region list
  // and would leave both pointers stale.
  POINT first = {stopwatch->rect.left + 3, stopwatch->rect.top + 3};
  POINT second = {format->rect.left + 3, format->rect.top + 3};
  int repaints = RepaintsDuring([&] {
    wt::InjectClick(window, first.x, first.y);
    wt::InjectClick(window, second.x, second.y);
  });
  EXPECT_EQ(gApp.currentPage, Page::Stopwatch);
  EXPECT_TRUE(gApp.use24Hour);
  EXPECT_EQ(repaints, 1);  // the two invalidations coalesce
}

TEST_F(ShellTest, EveryActionRepaintsOnce) {
  struct Case {
    int32_t action, argument;
  } cases[] = {{1, 4}, {1, 4}, {2, 0}, {99, 0}, {0, 0}, {-3, 0}};
  // Selecting the same page twice and the codes that match no action still repaint once each. The
  // clock format is toggled a single time, so it ends up on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(RepaintsDuring([&] { HandleAction(c.action, c.argument); }), 1);
  }
  EXPECT_EQ(gApp.currentPage, Page::Alarms);
  EXPECT_TRUE(gApp.use24Hour);
}

TEST_F(ShellTest, ActionsReachTheirPages) {
  // Codes from both ends of each page's range, with what each visibly changes.
  struct Case {
    Action action;
    int32_t argument;
    std::function<bool()> changed;
  } cases[] = {
      {Action::StopwatchStartPause, 0, [] { return gApp.stopwatch.running; }},
      {Action::StopwatchReset, 0, [] { return !gApp.stopwatch.running; }},
      {Action::CountdownPreset, 25, [] { return gApp.countdown.durationMs == 1500000; }},
      {Action::CountdownStartPause, 0, [] { return gApp.countdown.running; }},
      {Action::AlarmHourDown, 0, [] { return gApp.alarms.editorHour == 10; }},
      {Action::AlarmAdd, 0, [] { return gApp.alarms.alarms.size() == 1; }},
      {Action::CalendarPrevMonth, 0, [] { return gApp.calendar.shownMonth == 6; }},
      {Action::CalendarSelectDay, 9, [] { return gApp.calendar.selectedDay == 9; }},
  };
  // The cases share one state and run in order: the reset needs the stopwatch started just before
  // it, and the hour goes down from the initial 11 to 10. Preset 25 is in minutes, 25 * 60000 =
  // 1500000 ms.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    EXPECT_EQ(RepaintsDuring([&] { HandleAction(static_cast<int32_t>(c.action), c.argument); }), 1);
    EXPECT_TRUE(c.changed());
  }
}

TEST_F(ShellTest, MinimisedWindowPaintsNothingAndKeepsItsRegions) {
  // A copy, so that it still shows the earlier list even if a paint were to rebuild the original.
  std::vector<HitRegion> before = gRender.hitRegions;
  wt::InjectMinimize(window);
  wt::RunUntilIdle();
  wt::StartDrawLog();
  // Three seconds of ticks would normally bring repaints, and the explicit invalidation adds
  // another cause; neither may draw while the window is minimised.
  wt::RunFor(3000);
  InvalidateRect(window, nullptr, FALSE);
  wt::RunUntilIdle();
  EXPECT_TRUE(wt::TakeDrawLog().empty());
  ASSERT_EQ(gRender.hitRegions.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_TRUE(SameRect(gRender.hitRegions[i].rect, before[i].rect)) << i;
    EXPECT_EQ(gRender.hitRegions[i].action, before[i].action) << i;
  }
  wt::InjectRestore(window);
  wt::RunUntilIdle();
  wt::StartDrawLog();
  wt::RunFor(1000);
  EXPECT_FALSE(wt::TakeDrawLog().empty());
}

TEST_F(ShellTest, WheelActsOnlyOnTheAlarmsPage) {
  for (Page page :
       {Page::Dashboard, Page::WorldClocks, Page::Stopwatch, Page::Countdown, Page::Calendar}) {
    SCOPED_TRACE(static_cast<int>(page));
    ShowPage(page);
    EXPECT_EQ(RepaintsDuring([&] { wt::InjectWheel(window, -120); }), 0);
    EXPECT_EQ(RepaintsDuring([&] { wt::InjectWheel(window, 120); }), 0);
    EXPECT_EQ(gApp.alarms.scrollOffset, 0);
  }
  ShowPage(Page::Alarms);
  // One notch down and one notch up each repaint here, and together they bring the offset back to
  // zero.
  EXPECT_EQ(RepaintsDuring([&] { wt::InjectWheel(window, -120); }), 1);
  EXPECT_EQ(RepaintsDuring([&] { wt::InjectWheel(window, 120); }), 1);
  EXPECT_EQ(gApp.alarms.scrollOffset, 0);
}

TEST_F(ShellTest, AlwaysOnTopTwiceLeavesTheWindowWhereItWas) {
  wt::WindowInfo start = wt::Inspect(window);
  HandleAction(static_cast<int32_t>(Action::ToggleAlwaysOnTop), 0);
  wt::RunUntilIdle();
  EXPECT_TRUE(gApp.alwaysOnTop);
  EXPECT_TRUE(wt::Inspect(window).topmost);
  HandleAction(static_cast<int32_t>(Action::ToggleAlwaysOnTop), 0);
  wt::RunUntilIdle();
  wt::WindowInfo end = wt::Inspect(window);
  EXPECT_FALSE(gApp.alwaysOnTop);
  EXPECT_FALSE(end.topmost);
  // The rectangle alone would also match if the window moved away and back, so the counters check
  // that no move, resize or activation happened at all.
  EXPECT_EQ(end.moves, start.moves);
  EXPECT_EQ(end.resizes, start.resizes);
  EXPECT_EQ(end.activations, start.activations);
  EXPECT_TRUE(SameRect(end.outer, start.outer));
}

TEST_F(ShellTest, MinimumTrackingSizeIsSetAndNothingElse) {
  MINMAXINFO info = {};
  // Recognisable values in the other fields show whether the handler touches more than the minimum
  // size.
  info.ptMaxSize = {1111, 2222};
  info.ptMaxTrackSize = {3333, 4444};
  info.ptMinTrackSize = {1, 2};
  EXPECT_EQ(SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.ptMinTrackSize.x, 1050);
  EXPECT_EQ(info.ptMinTrackSize.y, 750);
  EXPECT_EQ(info.ptMaxSize.x, 1111);
  EXPECT_EQ(info.ptMaxTrackSize.y, 4444);

  wt::InjectResize(window, 600, 400);
  wt::RunUntilIdle();
  wt::WindowInfo shrunk = wt::Inspect(window);
  // The request for 600 x 400 is raised to the outer minimum of 1050 x 750. The frame takes 16 and
  // 39 of that, leaving a client area of 1034 x 711.
  EXPECT_EQ(shrunk.client.right - shrunk.client.left, 1034);
  EXPECT_EQ(shrunk.client.bottom - shrunk.client.top, 711);
}

// Returning 1 tells Windows the background is done, so nothing is erased before the page is
// painted.
TEST_F(ShellTest, EraseIsSwallowed) { EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, 0, 0), 1); }

// The whole process path: wWinMain runs until the window is closed.
class ProcessTest : public AppTest {};

TEST_F(ProcessTest, ClosingDeletesTheFontsAndExitsWithZero) {
  bool closed = false;
  // wWinMain does not return until its message loop ends, so the test has to act from inside the
  // loop through this hook.
  wt::SetIdleHook([&] {
    // The hook can run before the window exists and again after the close was sent; both cases
    // must do nothing.
    if (closed || gApp.mainWindow == nullptr) return;
    wt::RunFor(1500);
    // Set before the close is injected, so a later call of the hook cannot send a second one.
    closed = true;
    wt::InjectClose(gApp.mainWindow);
  });
  int code = wWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<PWSTR>(L""), SW_SHOWDEFAULT);
  // The hook holds a reference to the local flag and must be removed before that goes out of
  // scope.
  wt::SetIdleHook(nullptr);
  EXPECT_TRUE(closed);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(gRender.fonts.empty());
  // Checked after the exit, so a font, brush or bitmap left behind anywhere in the run would show
  // up here.
  EXPECT_EQ(wt::LiveGdiObjects(), 0);
  EXPECT_FALSE(IsWindow(gApp.mainWindow));
}

}  // namespace
