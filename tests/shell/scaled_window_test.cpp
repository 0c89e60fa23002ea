// The real window at a desktop scale of 2 on the headless backend: the app
// keeps its logical sizes and coordinates, the frame is twice as large with
// the same colours at doubled coordinates, and the partial repaints of every
// page agree with a full replay.
#include "support/app_harness.h"

namespace {

using namespace harness;

constexpr COLORREF Accent = RGB(0xd0, 0x76, 0x2b);
constexpr COLORREF Sidebar = RGB(0x15, 0x19, 0x20);
constexpr COLORREF AppBackground = RGB(0x10, 0x13, 0x19);

class ScaledShell : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    wt::SetHeadlessScale(2);
    window = OpenMainWindow();
  }
  HWND window = nullptr;
};

TEST_F(ScaledShell, TheAppSeesLogicalPixelsAndTheFrameIsTwiceAsLarge) {
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 1194);
  EXPECT_EQ(client.bottom, 811);
  wt::Frame frame = wt::LastFrame(window);
  EXPECT_EQ(frame.width, 2388);
  EXPECT_EQ(frame.height, 1622);
  struct Probe {
    int x, y;
    COLORREF colour;
    const char* what;
  } probes[] = {
      {0, 0, Accent, "accent strip, first pixel"},
      {214, 4, Accent, "accent strip, last pixel"},
      {107, 5, Sidebar, "sidebar just below the strip"},
      {215, 2, AppBackground, "background just right of the strip"},
      {214, 600, Sidebar, "sidebar, right column"},
      {215, 600, AppBackground, "background just right of the sidebar"},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    // Every device pixel of the logical one.
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        EXPECT_EQ(wt::PixelAt(window, 2 * p.x + dx, 2 * p.y + dy), p.colour);
      }
    }
  }

  // A click in logical coordinates selects the entry there.
  wt::InjectClick(window, 100, 121 + 57 * 2 + 22);
  wt::RunUntilIdle();
  EXPECT_EQ(gApp.currentPage, Page::Stopwatch);

  // A resize is seen in logical pixels; the frame follows at twice the size.
  wt::InjectResize(window, 1100, 760);
  wt::RunUntilIdle();
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 1100);
  EXPECT_EQ(client.bottom, 760);
  frame = wt::LastFrame(window);
  EXPECT_EQ(frame.width, 2200);
  EXPECT_EQ(frame.height, 1520);
  EXPECT_EQ(wt::PixelAt(window, 2 * 215, 2 * 700), AppBackground);
}

TEST_F(ScaledShell, PartialRepaintsOnEveryPageAgreeWithAFullReplay) {
  wt::StartReplayCheck();
  for (int page = 0; page < 6; ++page) {
    gApp.currentPage = static_cast<Page>(page);
    InvalidateRect(window, nullptr, FALSE);
    wt::RunFor(2500);
  }
  const wt::ReplayCheck check = wt::ReplayCheckResult();
  EXPECT_GT(check.partial, 12u);
  EXPECT_EQ(check.mismatches, 0u) << check.first;
}

}  // namespace
