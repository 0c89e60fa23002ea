// The code both desktop backends run: the wait around a connection (the
// order of its steps, the quiet cache, the stop pipe), keys as Windows
// tells them, and the minimum client size.
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/linux/backends/desktop.h"
#include "tests/platform/layer_fixture.h"

namespace {

namespace desktop = w32::desktop;

// ---- Keys ----------------------------------------------------------------------------------
TEST(DesktopKeys, KeysymsBecomeTheVirtualKeysABoxReads) {
  const struct {
    uint32_t keysym;
    WPARAM key;
  } cases[] = {
      {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},
      {XK_Escape, VK_ESCAPE},
      {XK_space, VK_SPACE},
      {XK_a, 'A'},
      {XK_z, 'Z'},
      {XK_A, 'A'},
      {XK_Z, 'Z'},
      {XK_0, '0'},
      {XK_9, '9'},
      // Neighbours of the ranges, and keys a box does not read
      {XK_bracketleft, 0},
      {XK_grave, 0},
      {XK_slash, 0},
      {XK_colon, 0},
      {XK_agrave, 0},
      {XK_Tab, 0},
      {XK_F1, 0},
      {XK_KP_0, 0},
      {XK_Shift_L, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::VirtualKeyOf(c.keysym), c.key) << c.keysym;
}

TEST(DesktopKeys, AKeyStillDownCarriesTheRepeatBitAndAReleaseBit31) {
  desktop::HeldKeys keys;
  EXPECT_EQ(keys.Press(36), 1);
  EXPECT_EQ(keys.Press(36), 0x40000001);  // the server's auto-repeat
  EXPECT_EQ(keys.Press(9), 1);            // another key is its own
  EXPECT_EQ(keys.Release(36), LPARAM(0xC0000001u));
  EXPECT_EQ(keys.Press(36), 1);
  EXPECT_EQ(keys.Press(9), 0x40000001);
  keys.Clear();  // the focus went elsewhere: what comes back is a fresh press
  EXPECT_EQ(keys.Press(9), 1);
  EXPECT_EQ(keys.Release(700), LPARAM(0xC0000001u));  // never pressed here
}

// ---- Sizes -------------------------------------------------------------------------------
TEST(DesktopSizes, TheMinimumClientIsTheTrackingMinimumLessTheFrame) {
  w32::Window w;
  w.minTrack = {1050, 750};
  EXPECT_EQ(desktop::MinimumClientSize(w).x, 1050 - 16);
  EXPECT_EQ(desktop::MinimumClientSize(w).y, 750 - 39);
  w.minTrack = {136, 39};  // the default: no height at all
  EXPECT_EQ(desktop::MinimumClientSize(w).x, 120);
  EXPECT_EQ(desktop::MinimumClientSize(w).y, 0);
}

// ---- The wait ----------------------------------------------------------------------------
// A connection made of a pipe: what is written to it is "the server's"; the
// test counts the steps and owns the clock.
struct FakeConnection {
  int fds[2] = {-1, -1};
  bool queued = false;  // drain finds this
  int drains = 0, prepares = 0, reads = 0;
  desktop::Polled lastPolled;
  int64_t quietAtNs = -1;
  int64_t nowNs = 1'000'000'000;
  int beforeWaitLimit = -2;  // -2: keep the caller's
  bool raiseStopWhilePreparing = false;
};
FakeConnection fake;

desktop::Connection FakeSteps() {
  return {.drain =
              [] {
                fake.drains++;
                return std::exchange(fake.queued, false);
              },
          .beforeWait =
              [](int timeoutMs) {
                return fake.beforeWaitLimit == -2 ? timeoutMs : fake.beforeWaitLimit;
              },
          .prepare =
              [](pollfd& connection) {
                fake.prepares++;
                if (fake.raiseStopWhilePreparing) raise(SIGTERM);
                connection = {fake.fds[0], POLLIN, 0};
                return true;
              },
          .read =
              [](const desktop::Polled& polled) {
                fake.reads++;
                fake.lastPolled = polled;
                char bytes[64];
                return polled.ready > 0 && (polled.revents & POLLIN) &&
                       read(fake.fds[0], bytes, sizeof bytes) > 0;
              },
          .quietAtNs = &fake.quietAtNs,
          .now = [] { return fake.nowNs; }};
}

class DesktopWait : public layer_test::Layer {
 protected:
  void SetUp() override {
    Layer::SetUp();
    fake = FakeConnection{};
    ASSERT_EQ(pipe2(fake.fds, O_NONBLOCK | O_CLOEXEC), 0);
  }
  void TearDown() override {
    close(fake.fds[0]);
    close(fake.fds[1]);
    Layer::TearDown();
  }
  static void ServerSends() { ASSERT_EQ(write(fake.fds[1], "e", 1), 1); }
};

TEST_F(DesktopWait, WhatIsReadAlreadyIsHandedOutWithoutAPoll) {
  fake.queued = true;
  EXPECT_TRUE(desktop::PumpConnection(FakeSteps(), -1));  // would block forever if it polled
  EXPECT_EQ(fake.prepares, 0);
  EXPECT_EQ(fake.reads, 0);
}

TEST_F(DesktopWait, ALookJustAfterAQuietOneDoesNotPollAgain) {
  const desktop::Connection steps = FakeSteps();
  EXPECT_FALSE(desktop::PumpConnection(steps, 0));
  EXPECT_EQ(fake.prepares, 1);
  EXPECT_EQ(fake.quietAtNs, fake.nowNs);
  fake.nowNs += 1'999'999;
  ServerSends();  // not looked for: the last look said quiet a moment ago
  EXPECT_FALSE(desktop::PumpConnection(steps, 0));
  EXPECT_EQ(fake.prepares, 1);
  fake.nowNs += 1;
  EXPECT_TRUE(desktop::PumpConnection(steps, 0));
  EXPECT_EQ(fake.prepares, 2);
  EXPECT_EQ(fake.lastPolled.ready, 1);
  EXPECT_EQ(fake.quietAtNs, -1);  // something came: the next look polls
  EXPECT_FALSE(desktop::PumpConnection(steps, 0));
  EXPECT_EQ(fake.prepares, 3);
}

TEST_F(DesktopWait, AWaitThatMayLastAlwaysPolls) {
  const desktop::Connection steps = FakeSteps();
  EXPECT_FALSE(desktop::PumpConnection(steps, 0));
  ServerSends();
  EXPECT_TRUE(desktop::PumpConnection(steps, 10));  // the cache is for looks only
  EXPECT_EQ(fake.prepares, 2);
}

TEST_F(DesktopWait, TheBackendMayShortenTheWait) {
  fake.beforeWaitLimit = 1;                                // a map to ask for again, say
  EXPECT_FALSE(desktop::PumpConnection(FakeSteps(), -1));  // would block forever otherwise
  EXPECT_EQ(fake.lastPolled.ready, 0);
}

TEST_F(DesktopWait, AStopSignalWakesAWaitWithoutLimitAndClosesTheWindows) {
  HWND window = Shown();
  desktop::CatchStopSignals();
  desktop::LoopIsRunning();
  fake.raiseStopWhilePreparing = true;  // arrives after the first look for it
  EXPECT_TRUE(desktop::PumpConnection(FakeSteps(), -1));
  EXPECT_TRUE(fake.lastPolled.stop);
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, window);
  EXPECT_EQ(m.message, UINT(WM_CLOSE));
  // Taken once: the next look waits on the connection again.
  fake.raiseStopWhilePreparing = false;
  EXPECT_FALSE(desktop::PumpConnection(FakeSteps(), 0));
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
