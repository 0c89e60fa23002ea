// A window on a screen smaller than its minimum: the minimum and the start
// size are held to the work area, and a window the system places starts
// whole inside it, so its frame can always be reached.
#include "layer_fixture.h"

namespace layer_test {
namespace {

RECT Outer(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

bool Inside(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
         r.bottom <= area.bottom;
}

TEST_F(Layer, TheMinimumAndTheStartSizeAreHeldToTheWorkArea) {
  struct Case {
    const char* name;
    RECT work;
    LONG startWidth, startHeight;  // outer
    LONG minWidth, minHeight;      // outer, after a resize to 1 x 1
  } cases[] = {
      {"the whole screen", {}, 1210, 850, 1050, 750},
      {"1920 x 1080 at 1.5, no panel", {0, 0, 1280, 720}, 1210, 720, 1050, 720},
      {"a top panel and a dock on the left", {64, 27, 1366, 768}, 1210, 741, 1050, 741},
      {"too narrow as well", {0, 0, 1000, 700}, 1000, 700, 1000, 700},
      {"taller than the start, shorter than it plus the cascade",
       {0, 0, 1920, 860},
       1210,
       850,
       1050,
       750},
      {"on a second monitor", {1920, 0, 3200, 720}, 1210, 720, 1050, 720},
  };
  for (const Case& c : cases) {
    win32_testing::ResetLayer();
    win32_testing::UseHeadless();
    win32_testing::SetHeadlessWorkArea(c.work);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TestProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LayerTestWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND window = Create();
    ASSERT_NE(window, nullptr) << c.name;
    ShowWindow(window, SW_SHOW);
    win32_testing::RunUntilIdle();
    const RECT area = c.work.right > c.work.left ? c.work : RECT{0, 0, 3840, 2160};
    RECT outer = Outer(window);
    EXPECT_EQ(outer.right - outer.left, c.startWidth) << c.name;
    EXPECT_EQ(outer.bottom - outer.top, c.startHeight) << c.name;
    EXPECT_TRUE(Inside(outer, area)) << c.name << ": starts at " << outer.left << ", " << outer.top;
    win32_testing::InjectResize(window, 1, 1);
    win32_testing::RunUntilIdle();
    outer = Outer(window);
    EXPECT_EQ(outer.right - outer.left, c.minWidth) << c.name;
    EXPECT_EQ(outer.bottom - outer.top, c.minHeight) << c.name;
    // The app keeps painting the client size it is given.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(win32_testing::LastFrame(window).height, client.bottom) << c.name;
  }
}

// A window placed by the program stays where it was put.
TEST_F(Layer, AnExplicitPlaceIsKept) {
  win32_testing::SetHeadlessWorkArea({0, 0, 1280, 720});
  HWND window = CreateWindowExW(0, L"LayerTestWindow", L"Test", WS_OVERLAPPEDWINDOW, 200, 100, 1210,
                                850, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const RECT outer = Outer(window);
  EXPECT_EQ(outer.left, 200);
  EXPECT_EQ(outer.top, 100);
  EXPECT_EQ(outer.right - outer.left, 1210);
  EXPECT_EQ(outer.bottom - outer.top, 850) << "only the minimum is held to the work area";
}

}  // namespace
}  // namespace layer_test
