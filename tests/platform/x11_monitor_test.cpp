// Which monitor a message box is centred on under X11: the one holding its
// owner's centre, else the primary, else the first; the whole screen when
// the server names none (no RandR 1.5).
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/backends/x11_internal.h"

namespace {

XRRMonitorInfo Monitor(int x, int y, int width, int height, bool primary = false) {
  XRRMonitorInfo m{};
  m.x = x, m.y = y, m.width = width, m.height = height;
  m.primary = primary;
  return m;
}

TEST(X11Monitors, ABoxGoesToTheMonitorHoldingThePointElseThePrimaryElseTheFirst) {
  const RECT screen{0, 0, 3200, 1200};
  // A laptop panel on the left, a primary monitor on the right, lower down.
  const std::vector<XRRMonitorInfo> two = {Monitor(0, 0, 1280, 800),
                                           Monitor(1280, 100, 1920, 1080, true)};
  const std::vector<XRRMonitorInfo> noPrimary = {Monitor(0, 0, 1280, 800),
                                                 Monitor(1280, 100, 1920, 1080)};
  struct Case {
    const char* name;
    const std::vector<XRRMonitorInfo>* monitors;
    POINT point;
    RECT expected;
  } cases[] = {
      {"on the left one", &two, {640, 400}, {0, 0, 1280, 800}},
      {"on the right one", &two, {2000, 600}, {1280, 100, 3200, 1180}},
      {"left edge of the right one", &two, {1280, 100}, {1280, 100, 3200, 1180}},
      {"past the left one's right edge", &two, {1279, 900}, {1280, 100, 3200, 1180}},
      {"in the gap below the left one: the primary", &two, {100, 1000}, {1280, 100, 3200, 1180}},
      {"off every screen: the primary", &two, {-5000, -5000}, {1280, 100, 3200, 1180}},
      {"off every screen, no primary: the first", &noPrimary, {-5000, 0}, {0, 0, 1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT got =
        w32::x11::MonitorHolding(c.monitors->data(), int(c.monitors->size()), c.point, screen);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
  }
  const RECT none = w32::x11::MonitorHolding(nullptr, 0, {10, 10}, screen);
  EXPECT_EQ(none.right, 3200);
  EXPECT_EQ(none.bottom, 1200);
}

// The work area a window is kept in: its monitor less the desktop's panels.
// EWMH gives one rectangle for all monitors together, so it is cut to the
// monitor; a rectangle that misses the monitor, or none, leaves the monitor.
TEST(X11Monitors, TheWorkAreaIsTheMonitorWithinTheDesktopsArea) {
  const RECT left{0, 0, 1280, 800}, right{1280, 100, 3200, 1180};
  struct Case {
    const char* name;
    RECT monitor;
    std::vector<long> area;  // x, y, width, height; empty: none
    RECT expected;
  } cases[] = {
      {"no window manager", left, {}, left},
      {"a top panel over both", left, {0, 27, 3200, 1153}, {0, 27, 1280, 800}},
      {"the same panel, seen from the right one", right, {0, 27, 3200, 1153}, right},
      {"a dock on the right one's right edge", right, {0, 0, 3136, 1180}, {1280, 100, 3136, 1180}},
      {"an area that misses the monitor", right, {0, 0, 1000, 700}, right},
      {"an empty area", left, {0, 0, 0, 0}, left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT got = w32::x11::WithinWorkArea(c.monitor, c.area.empty() ? nullptr : c.area.data());
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
  }
}

}  // namespace
