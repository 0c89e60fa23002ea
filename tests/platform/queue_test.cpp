// The queue's priorities, coalesced paints, timers on fake time and quitting.
#include "layer_fixture.h"

namespace layer_test {
namespace {

using win32_testing::AdvanceFakeTime;
using win32_testing::InjectClick;
using win32_testing::RunFor;
using win32_testing::RunUntilIdle;

// The window is invalidated first but painted last: a paint is not queued in order, it waits until
// no input is left.
TEST_F(Layer, TwoQueuedClicksComeBeforeTheirRepaint) {
  HWND window = Shown();
  InvalidateRect(window, nullptr, FALSE);
  InjectClick(window, 10, 20);
  InjectClick(window, 30, 40);
  RunUntilIdle();
  EXPECT_EQ(Kinds({WM_LBUTTONDOWN, WM_PAINT}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_PAINT}));
  std::vector<LPARAM> points;
  for (const Seen& s : seen) {
    if (s.message == WM_LBUTTONDOWN) points.push_back(s.lParam);
  }
  EXPECT_EQ(points, (std::vector<LPARAM>{MAKELPARAM(10, 20), MAKELPARAM(30, 40)}));
}

TEST_F(Layer, InvalidationsCoalesceIntoOnePaint) {
  HWND window = Shown();
  // The union is 0, 0 to 200, 150; the third rectangle lies inside the first and adds nothing.
  const RECT parts[] = {{0, 0, 10, 10}, {100, 100, 200, 150}, {5, 5, 6, 6}};
  for (const RECT& r : parts) InvalidateRect(window, &r, FALSE);
  RECT painted{};
  answer = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    // BeginPaint supplies the combined rectangle and validates the window. Without it the window
    // would stay invalid and paints would keep coming.
    BeginPaint(w, &ps);
    painted = ps.rcPaint;
    EndPaint(w, &ps);
    return 0;
  };
  RunUntilIdle();
  EXPECT_EQ(CountOf(WM_PAINT), 1);
  EXPECT_EQ(painted.left, 0);
  EXPECT_EQ(painted.top, 0);
  EXPECT_EQ(painted.right, 200);
  EXPECT_EQ(painted.bottom, 150);
}

// Everything is made ready in the reverse of the expected order, so plain first-in, first-out
// delivery would fail.
TEST_F(Layer, RetrievalOrderIsPostedThenInputThenPaintThenTimer) {
  HWND window = Shown();
  SetTimer(window, 1, 50, nullptr);
  AdvanceFakeTime(60);  // the timer is due before anything else is queued
  InvalidateRect(window, nullptr, FALSE);
  InjectClick(window, 1, 1);
  PostMessageW(window, WM_USER, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(Kinds({WM_USER, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}),
            (std::vector<UINT>{WM_USER, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(Layer, TimerFiresOnFakeTimeWithoutPilingUp) {
  struct Case {
    const char* name;
    bool stall;  // the clock jumps while nothing runs
    int64_t ms;
    int ticks;
  };
  // A tick is due once the full period has passed: 1000 / 50 gives 20, the last at exactly 1000,
  // while 49 gives none. A stall of the same length gives 1, as missed periods are not made up.
  const Case cases[] = {
      {"50 ms timer over one second", false, 1000, 20},
      {"one-second stall", true, 1000, 1},
      {"not yet due", false, 49, 0},
      {"stall shorter than the period", true, 30, 0},
  };
  for (const Case& c : cases) {
    HWND window = Shown();
    ASSERT_NE(SetTimer(window, 7, 50, nullptr), 0u);
    if (c.stall) {
      AdvanceFakeTime(c.ms);
      RunUntilIdle();
    } else {
      RunFor(c.ms);
    }
    EXPECT_EQ(CountOf(WM_TIMER), c.ticks) << c.name;
    for (const Seen& s : seen) {
      if (s.message == WM_TIMER) {
        EXPECT_EQ(s.wParam, 7u) << c.name;
      }
    }
    // Each case needs a window and a record of its own, or the ticks of one would count in the
    // next.
    DestroyWindow(window);
    seen.clear();
  }
}

// The late tick comes at 1000 and the period starts anew there, giving 1050 and 1100.
TEST_F(Layer, TimerAfterAStallKeepsItsPeriodFromThen) {
  HWND window = Shown();
  SetTimer(window, 1, 50, nullptr);
  AdvanceFakeTime(1000);
  RunFor(100);
  EXPECT_EQ(CountOf(WM_TIMER), 3) << "one for the stall, then every 50 ms";
}

TEST_F(Layer, KilledOrReplacedTimersStop) {
  HWND window = Shown();
  SetTimer(window, 1, 50, nullptr);
  SetTimer(window, 2, 100, nullptr);
  SetTimer(window, 2, 500, nullptr);  // same id: replaced, not added
  RunFor(500);
  // Timer 1 ticks ten times in 500 ms and timer 2 once, at 500; its former 100 ms period must add
  // nothing.
  EXPECT_EQ(CountOf(WM_TIMER), 11);
  seen.clear();
  EXPECT_TRUE(KillTimer(window, 1));
  EXPECT_FALSE(KillTimer(window, 1));
  EXPECT_TRUE(KillTimer(window, 2));
  RunFor(1000);
  EXPECT_EQ(CountOf(WM_TIMER), 0);
}

// With nothing queued, the wait moves the fake clock straight to the due time, so exactly 250 ms
// pass and the test does not sleep.
TEST_F(Layer, GetMessageWaitsForTheNextTimerOnFakeTime) {
  HWND window = Shown();
  SetTimer(window, 3, 250, nullptr);
  const uint64_t start = win32_testing::FakeTick();
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(win32_testing::FakeTick() - start, 250u);
}

TEST_F(Layer, IdleHookCanFeedTheLoopAndNothingLeftFailsInsteadOfHanging) {
  HWND window = Shown();
  win32_testing::SetIdleHook([&] { win32_testing::InjectClose(window); });
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  // No answer is set, so the default handling of WM_CLOSE destroys the window.
  DispatchMessageW(&msg);
  EXPECT_FALSE(IsWindow(window));
  win32_testing::SetIdleHook(nullptr);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1) << "no window, no timer, nothing queued";
}

// A quit is held back until the posted messages are gone, so even the one posted after it is
// retrieved first. GetMessageW reports the quit by returning 0.
TEST_F(Layer, QuitComesAfterThePostedMessagesWithItsExitCode) {
  HWND window = Shown();
  PostMessageW(window, WM_USER, 1, 0);
  PostQuitMessage(7);
  PostMessageW(window, WM_USER, 2, 0);
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Layer, ClosingTheWindowEndsAnOrdinaryMessageLoop) {
  HWND window = Shown();
  answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return std::nullopt;
  };
  // Gives the loop something to wait for while the hook has not yet closed the window; with
  // nothing pending GetMessageW would return -1.
  SetTimer(window, 1, 50, nullptr);
  int ticks = 0;
  win32_testing::SetIdleHook([&] {
    // Counts idle moments, not timer messages; the fifth closes the window.
    if (++ticks == 5) win32_testing::InjectClose(window);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The loop also stops on -1, so the message is checked to show that it was the quit that ended
  // it.
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Layer, KeyDownIsTranslatedToACharacter) {
  HWND window = Shown();
  win32_testing::InjectKey(window, 'A');
  win32_testing::InjectKey(window, VK_RETURN);
  RunUntilIdle();
  std::vector<WPARAM> chars;
  for (const Seen& s : seen) {
    if (s.message == WM_CHAR) chars.push_back(s.wParam);
  }
  // The key code is that of capital A, but with no Shift held the character is lower case.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', '\r'}));
}

TEST_F(Layer, WheelCarriesTheSignedDeltaInTheHighWord) {
  HWND window = Shown();
  for (int delta : {120, -120, 240}) win32_testing::InjectWheel(window, delta);
  RunUntilIdle();
  std::vector<int> deltas;
  for (const Seen& s : seen) {
    // The macro reads the high word as signed; taken unsigned, -120 would come out as 65416.
    if (s.message == WM_MOUSEWHEEL) deltas.push_back(GET_WHEEL_DELTA_WPARAM(s.wParam));
  }
  EXPECT_EQ(deltas, (std::vector<int>{120, -120, 240}));
}

TEST_F(Layer, MessagePointIsOnTheScreenForClicksAndTheWheel) {
  HWND window = Shown();
  SetWindowPos(window, nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  win32_testing::InjectClick(window, 30, 40);       // client coordinates
  win32_testing::InjectWheel(window, 120, 30, 40);  // screen coordinates in lParam
  // The client area starts 8 right of and 31 below the window's corner, so client point 30, 40 is
  // 138, 271 on the screen.
  const POINT screen{100 + 8 + 30, 200 + 31 + 40};
  for (UINT expected : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL}) {
    MSG m{};
    // The filter takes one kind at a time, so other messages waiting in the queue do not get in
    // the way.
    ASSERT_TRUE(PeekMessageW(&m, window, expected, expected, PM_REMOVE)) << expected;
    EXPECT_EQ(m.pt.x, screen.x) << expected;
    EXPECT_EQ(m.pt.y, screen.y) << expected;
  }
}

}  // namespace
}  // namespace layer_test
