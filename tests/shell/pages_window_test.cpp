// The pages driven through the real window procedure on the headless backend:
// completion and ringing boxes, nested ticks inside them, repaint cadence and
// clicks resolved against a stale paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/app_harness.h"

namespace {

using win32_testing::MessageBoxes;

// Thursday 5 March 2026, 13:05:10: the alarm cases are written around 13:05.
class PagesWindow : public harness::AppTest {
 protected:
  // The clock and the box policy are faked before the window opens, so the first ticks and paints
  // already see 13:05:10. Policy 0 lets no tick run inside a message box; tests that need nested
  // ticks raise it.
  void SetUp() override {
    AppTest::SetUp();
    win32_testing::SetFakeUtc(win32_testing::UtcMs(2026, 3, 5, 13, 5, 10));
    win32_testing::SetMessageBoxPolicy(0);
    window = harness::OpenMainWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // googletest calls TearDown even when the assertion in SetUp failed, so the handle may be
    // null, and a test may have closed the window itself. The window goes before the base class
    // takes its own state down.
    if (IsWindow(window)) DestroyWindow(window);
    AppTest::TearDown();
  }

  // Returns the first matching region, or null if the last paint drew none. The pointer leads into
  // the vector of regions, so use it before the loop runs and a repaint can replace them.
  const HitRegion* Find(Action action, int32_t argument) const {
    for (const HitRegion& r : gRender.hitRegions) {
      if (r.action == static_cast<int32_t>(action) && r.argument == argument) return &r;
    }
    return nullptr;
  }
  // Queues a click on the region of the last paint; does not run the loop.
  void QueueClick(Action action, int32_t argument = 0) {
    const HitRegion* r = Find(action, argument);
    // A failed ASSERT returns from this helper alone: the calling test goes on, with the failure
    // recorded and no click queued.
    ASSERT_NE(r, nullptr) << "no region for action " << static_cast<int>(action);
    win32_testing::InjectClick(window, (r->rect.left + r->rect.right) / 2,
                               (r->rect.top + r->rect.bottom) / 2);
  }
  void Click(Action action, int32_t argument = 0) {
    QueueClick(action, argument);
    // Running to idle handles the click and the repaint it asks for, so the next Find sees regions
    // that match the new state.
    win32_testing::RunUntilIdle();
  }
  // Moves the tick counter alone, so no timer runs in between.
  static void SkipTicks(uint64_t ms) { win32_testing::SetFakeTick(win32_testing::FakeTick() + ms); }
  void ShowPage(Page page) { Click(Action::SelectPage, static_cast<int32_t>(page)); }
  // Sets the editor through its buttons, one click at a time, so it relies on the values wrapping:
  // going from 13:07 to 14:06 takes the minute past the hour and round to 6. The page must be
  // shown first, or the buttons have no regions. The editor keeps its time afterwards, so a
  // further AlarmAdd click adds a twin.
  void AddAlarm(int hour, int minute) {
    ShowPage(Page::Alarms);
    while (gApp.alarms.editorHour != hour) Click(Action::AlarmHourUp);
    while (gApp.alarms.editorMinute != minute) Click(Action::AlarmMinuteUp);
    Click(Action::AlarmAdd);
  }
  std::vector<std::wstring> BoxTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& box : MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  HWND window = nullptr;
};

TEST_F(PagesWindow, CountdownCompletionIsAnnouncedOnceOnAnyPage) {
  for (Page page : {Page::Countdown, Page::Dashboard, Page::Calendar}) {
    SCOPED_TRACE(static_cast<int>(page));
    win32_testing::ClearBeeps();
    win32_testing::ClearMessageBoxes();
    ShowPage(Page::Countdown);
    Click(Action::CountdownPreset, 1);
    Click(Action::CountdownStartPause);
    ShowPage(page);
    // 59000 ms skipped and 900 ms run make 59900, just short of the minute, so no box yet. The
    // next 200 ms reach 60100 and must bring exactly one.
    SkipTicks(59000);  // the countdown reads only the tick counter
    win32_testing::RunFor(900);
    EXPECT_TRUE(MessageBoxes().empty());
    win32_testing::RunFor(200);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].owner, window);
    EXPECT_EQ(MessageBoxes()[0].text, L"Your countdown has finished.");
    EXPECT_EQ(MessageBoxes()[0].caption, L"MarbelquistClock - Timer Complete");
    EXPECT_EQ(MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(win32_testing::Beeps(), std::vector<UINT>{MB_ICONINFORMATION});
    EXPECT_FALSE(gApp.countdown.running);
    // The end leaves the remaining time at zero but keeps the duration, from which a later start
    // is loaded again.
    EXPECT_EQ(gApp.countdown.remainingMs, 0u);
    EXPECT_EQ(gApp.countdown.durationMs, 60000u);
  }
}

TEST_F(PagesWindow, TheWindowKeepsPaintingWhileTheCompletionBoxIsOpen) {
  ShowPage(Page::Countdown);
  Click(Action::CountdownPreset, 1);
  Click(Action::CountdownStartPause);
  SkipTicks(59900);
  // The outer 200 ms hold about four ticks of 50 ms, but the box runs 40 of its own before it
  // closes. The repaints and the drawn texts checked below therefore show that ticks nested in the
  // box still paint.
  win32_testing::SetMessageBoxPolicy(40);
  const int paintsBefore = win32_testing::PaintCount(window);
  win32_testing::StartDrawLog();
  win32_testing::RunFor(200);  // the box opens in here and runs 40 ticks
  std::vector<win32_testing::DrawOp> log = win32_testing::TakeDrawLog();
  win32_testing::StopDrawLog();
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].ticksInside, 40);
  EXPECT_EQ(win32_testing::OpenMessageBoxes(), 0);
  EXPECT_GE(win32_testing::PaintCount(window) - paintsBefore, 2);
  bool finishedShown = false;
  bool zeroShown = false;
  for (const auto& op : log) {
    finishedShown = finishedShown || op.text == L"TIMER FINISHED";
    zeroShown = zeroShown || op.text == L"00:00:00";
  }
  EXPECT_TRUE(finishedShown);
  EXPECT_TRUE(zeroShown);
  EXPECT_EQ(win32_testing::Beeps().size(), 1u);

  win32_testing::SetMessageBoxPolicy(0);
  // Starting from zero loads the full 60000 ms again, while a reset restores them and leaves the
  // countdown stopped.
  Click(Action::CountdownStartPause);
  EXPECT_TRUE(gApp.countdown.running);
  EXPECT_EQ(gApp.countdown.remainingMs, 60000u);
  Click(Action::CountdownReset);
  EXPECT_FALSE(gApp.countdown.running);
  EXPECT_EQ(gApp.countdown.remainingMs, 60000u);
}

// A PAUSE click queued before the tick that would see the end: the click is
// input and goes first, so the countdown finishes silently at zero.
TEST_F(PagesWindow, PausingAfterTheTimeRanOutFinishesWithoutABox) {
  ShowPage(Page::Countdown);
  Click(Action::CountdownPreset, 1);
  Click(Action::CountdownStartPause);
  // The end is 30 ms past, but no timer has run, so the state still says running and the queued
  // click acts as a pause.
  SkipTicks(60030);
  win32_testing::StartDrawLog();
  QueueClick(Action::CountdownStartPause);
  win32_testing::RunFor(100);
  std::vector<win32_testing::DrawOp> log = win32_testing::TakeDrawLog();
  win32_testing::StopDrawLog();
  EXPECT_FALSE(gApp.countdown.running);
  EXPECT_EQ(gApp.countdown.remainingMs, 0u);
  EXPECT_EQ(gApp.countdown.durationMs, 60000u);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_TRUE(win32_testing::Beeps().empty());
  std::vector<std::wstring> texts;
  for (const auto& op : log) {
    if (op.kind == win32_testing::DrawKind::Text) texts.push_back(op.text);
  }
  // START among the texts shows that the button has left its PAUSE state, along with the zero time
  // and the finished label.
  for (const wchar_t* want : {L"00:00:00", L"TIMER FINISHED", L"START"}) {
    const bool shown = std::find(texts.begin(), texts.end(), want) != texts.end();
    EXPECT_TRUE(shown) << ::testing::PrintToString(want) << " is not drawn";
  }

  Click(Action::CountdownStartPause);  // a new run of the whole duration
  EXPECT_TRUE(gApp.countdown.running);
  EXPECT_EQ(gApp.countdown.remainingMs, 60000u);
}

TEST_F(PagesWindow, ARunningStopwatchRepaintsEveryTickOnlyOnItsPage) {
  ShowPage(Page::Stopwatch);
  Click(Action::StopwatchStartPause);
  int before = win32_testing::PaintCount(window);
  win32_testing::RunFor(1000);
  // One second holds 20 ticks of 50 ms; the bound of 18 leaves room for two lost at the edges.
  EXPECT_GE(win32_testing::PaintCount(window) - before, 18);

  ShowPage(Page::Dashboard);
  before = win32_testing::PaintCount(window);
  win32_testing::RunFor(3000);
  const int dashboardPaints = win32_testing::PaintCount(window) - before;
  // Three seconds give about three paints, one more or less depending on where in a second the run
  // begins. A repaint on every tick would give about 60.
  EXPECT_GE(dashboardPaints, 2);
  EXPECT_LE(dashboardPaints, 4);
}

TEST_F(PagesWindow, AnAlarmForTheCurrentMinuteRingsOnceWithItsTwentyFourHourTime) {
  for (bool use24Hour : {false, true}) {
    SCOPED_TRACE(use24Hour);
    gApp.use24Hour = use24Hour;
    // The second pass still falls in 13:05, as each pass runs little more than five seconds.
    // Clearing the list makes the next alarm a new entry with no record of having rung, so it can
    // ring in the same minute.
    gApp.alarms.alarms.clear();
    win32_testing::ClearBeeps();
    win32_testing::ClearMessageBoxes();
    AddAlarm(13, 5);
    win32_testing::RunFor(50);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, L"Your daily 13:05 alarm is ringing.");
    EXPECT_EQ(MessageBoxes()[0].caption, L"MarbelquistClock - Alarm");
    EXPECT_EQ(MessageBoxes()[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(MessageBoxes()[0].owner, window);
    EXPECT_EQ(win32_testing::Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    win32_testing::RunFor(5000);
    EXPECT_EQ(MessageBoxes().size(), 1u);
  }
}

TEST_F(PagesWindow, TwoAlarmsAtTheSameTimeRingInStackedBoxes) {
  // With five ticks inside the first box, a nested tick finds the second alarm due and opens its
  // box on top, at depth 2. The depths are sorted because the order of the records is not part of
  // the test.
  win32_testing::SetMessageBoxPolicy(5);
  AddAlarm(13, 6);
  // The editor still holds 13:06, so this adds a second alarm for the same minute.
  Click(Action::AlarmAdd);
  win32_testing::RunFor(60000);
  ASSERT_EQ(MessageBoxes().size(), 2u);
  std::vector<int> depths = {MessageBoxes()[0].depth, MessageBoxes()[1].depth};
  std::sort(depths.begin(), depths.end());
  EXPECT_EQ(depths, (std::vector<int>{1, 2}));
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>(2, L"Your daily 13:06 alarm is ringing."));
  EXPECT_EQ(win32_testing::Beeps().size(), 2u);
}

TEST_F(PagesWindow, AnAlarmRingsOncePerMinuteOfEachDay) {
  AddAlarm(13, 5);
  win32_testing::RunFor(50);
  ASSERT_EQ(MessageBoxes().size(), 1u);

  // The entry survives the toggles and so does its record of the last ring, which keeps it silent
  // for the rest of 13:05.
  Click(Action::AlarmToggle, 0);  // off and on again within the minute
  Click(Action::AlarmToggle, 0);
  win32_testing::RunFor(1000);
  EXPECT_EQ(MessageBoxes().size(), 1u);

  Click(Action::AlarmRemove, 0);  // removed and added again: a new alarm
  Click(Action::AlarmAdd);
  win32_testing::RunFor(50);
  EXPECT_EQ(MessageBoxes().size(), 2u);

  win32_testing::RunFor(120000);  // on to 13:07, then back to 13:05
  // The same minute of the same day comes round again, and the alarm has already rung in it. The
  // next day's 13:05 below is a different minute to that record, so the count goes up to 3.
  win32_testing::SetFakeUtc(win32_testing::UtcMs(2026, 3, 5, 13, 5, 30));
  win32_testing::RunFor(1000);
  EXPECT_EQ(MessageBoxes().size(), 2u);

  win32_testing::SetFakeUtc(win32_testing::UtcMs(2026, 3, 6, 13, 5, 0));
  win32_testing::RunFor(1000);
  EXPECT_EQ(MessageBoxes().size(), 3u);
}

// The alarms are walked once a minute: a minute reached by a slow tick, by a
// step of the clock that keeps the second, by a whole day or by a change of
// the local zone still rings each alarm due in it exactly once.
TEST_F(PagesWindow, EveryMinuteReachedByATickRingsItsAlarmsOnce) {
  struct Step {
    int64_t utc;
    const char* zone;  // the local zone from this tick on; nullptr keeps it
  };
  struct Case {
    const char* name;
    std::vector<Step> ticks;
    std::vector<std::wstring> rings;  // in order
  };
  const auto at = [](int day, int hour, int minute, int second, int ms = 0) {
    return win32_testing::UtcMs(2026, 3, day, hour, minute, second, ms);
  };
  const std::wstring r1306 = L"Your daily 13:06 alarm is ringing.";
  const std::wstring r1307 = L"Your daily 13:07 alarm is ringing.";
  const std::wstring r1406 = L"Your daily 14:06 alarm is ringing.";
  // Each row lists the ticks and the texts they must bring. In the zone case Berlin is an hour
  // ahead of UTC in early March, so 13:06:20 UTC is 14:06 there and rings the third alarm; going
  // back to UTC and to Berlin again rings nothing, as both minutes have been served.
  const std::vector<Case> cases = {
      {"a slow tick crosses into the minute",
       {{at(5, 13, 5, 59, 990), nullptr},
        {at(5, 13, 6, 0, 700), nullptr},
        {at(5, 13, 6, 0, 750), nullptr},
        {at(5, 13, 6, 59, 999), nullptr}},
       {r1306}},
      {"steps of exactly a minute keep the second",
       {{at(5, 13, 5, 10), nullptr},
        {at(5, 13, 6, 10), nullptr},
        {at(5, 13, 7, 10), nullptr},
        {at(5, 13, 6, 10), nullptr},
        {at(5, 13, 7, 10), nullptr}},
       {r1306, r1307}},
      {"a step of a whole day rings again",
       {{at(5, 13, 6, 10), nullptr}, {at(6, 13, 6, 10), nullptr}, {at(6, 13, 6, 50), nullptr}},
       {r1306, r1306}},
      {"a change of zone moves the local minute",
       {{at(5, 13, 6, 10), nullptr},
        {at(5, 13, 6, 20), "Europe/Berlin"},
        {at(5, 13, 6, 30), "UTC"},
        {at(5, 13, 6, 40), "Europe/Berlin"}},
       {r1306, r1406}},
      {"a minute without a tick is not made up",
       {{at(5, 13, 5, 50), nullptr}, {at(5, 13, 7, 5), nullptr}},
       {r1307}},
  };
  AddAlarm(13, 6);
  AddAlarm(13, 7);
  AddAlarm(14, 6);
  ShowPage(Page::Dashboard);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the same minutes of 5 March. Without clearing both the per-alarm record and
    // the walked minute, the 13:06 rung in the first case would stay silent in the second.
    for (AlarmEntry& alarm : gApp.alarms.alarms) alarm.lastFiredKey = 0;
    gApp.alarms.walkedKey = 0;
    // The zone case ends in Berlin time. Left so, the last case's 13:07:05 UTC would be 14:07
    // locally and miss its alarm.
    win32_testing::SetFakeLocalZone("UTC");
    win32_testing::ClearMessageBoxes();
    for (const Step& step : c.ticks) {
      if (step.zone != nullptr) win32_testing::SetFakeLocalZone(step.zone);
      win32_testing::SetFakeUtc(step.utc);
      // The tick is sent straight to the window procedure and handled before the call returns, so
      // the app sees just the listed times and no timer in between.
      SendMessageW(window, WM_TIMER, 1, 0);
    }
    EXPECT_EQ(BoxTexts(), c.rings);
  }
}

TEST_F(PagesWindow, ASwitchedOffAlarmNeverRings) {
  AddAlarm(13, 6);
  Click(Action::AlarmToggle, 0);
  // Two minutes from 13:05:10 cover the whole of 13:06, so an enabled alarm would have rung.
  win32_testing::RunFor(120000);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_TRUE(win32_testing::Beeps().empty());
}

TEST_F(PagesWindow, TheCountdownStillFinishesWhileAnAlarmBoxIsOpen) {
  ShowPage(Page::Countdown);
  Click(Action::CountdownPreset, 1);
  Click(Action::CountdownStartPause);
  win32_testing::RunFor(20000);  // 13:05:30, 40 s left
  AddAlarm(13, 6);
  // The alarm box opens at 13:06:00 and its 400 ticks last until 13:06:20. The countdown ends at
  // 13:06:10, inside that time, so its box must come up at depth 2.
  win32_testing::SetMessageBoxPolicy(400);  // each box stays open 20 s
  win32_testing::RunFor(40000);
  ASSERT_EQ(MessageBoxes().size(), 2u);
  bool nestedCountdown = false;
  for (const auto& box : MessageBoxes()) {
    if (box.caption == L"MarbelquistClock - Timer Complete") nestedCountdown = box.depth == 2;
  }
  EXPECT_TRUE(nestedCountdown);
  EXPECT_FALSE(gApp.countdown.running);
}

TEST_F(PagesWindow, QueuedClicksAreCheckedAgainstTheStateTheyReach) {
  win32_testing::SetFakeUtc(win32_testing::UtcMs(2026, 1, 31, 9, 0, 0));
  ShowPage(Page::Calendar);
  Click(Action::CalendarToday);
  ASSERT_EQ(gApp.calendar.selectedDay, 31);
  Click(Action::CalendarSelectDay, 30);
  // Both clicks take their positions from the January paint. The first moves to February 2026 and
  // cuts the selected 30 down to 28; the second then asks for day 31, which February lacks, and
  // must change nothing.
  QueueClick(Action::CalendarNextMonth);
  QueueClick(Action::CalendarSelectDay, 31);  // the January cell of the same paint
  win32_testing::RunUntilIdle();
  EXPECT_EQ(gApp.calendar.shownMonth, 2);
  EXPECT_EQ(gApp.calendar.selectedDay, 28);

  AddAlarm(7, 0);
  Click(Action::AlarmAdd);
  // Two equal alarms have indexes 0 and 1. The first removal leaves one, so the toggle and the
  // second removal name an index that is gone and must be ignored, leaving alarm 0 present and
  // enabled.
  QueueClick(Action::AlarmRemove, 1);
  QueueClick(Action::AlarmToggle, 1);
  QueueClick(Action::AlarmRemove, 1);
  const int before = win32_testing::PaintCount(window);
  win32_testing::RunUntilIdle();
  ASSERT_EQ(gApp.alarms.alarms.size(), 1u);
  EXPECT_TRUE(gApp.alarms.alarms[0].enabled);
  EXPECT_GT(win32_testing::PaintCount(window), before);
}

}  // namespace
