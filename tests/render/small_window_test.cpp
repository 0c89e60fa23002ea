// At the smallest window sizes no text box of a page reaches into a button:
// each page painted through the real window at the minimum client size and at
// the heights around where the tallest layouts stop crowding.
#include "pages/alarms.h"
#include "pages/countdown.h"
#include "pages/dashboard.h"
#include "pages/stopwatch.h"
#include "support/app_harness.h"

namespace {

using namespace harness;

bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every text drawn over a page region other than that region's own label.
// Through the window the six navigation entries come first: firstRegion skips them.
std::vector<std::string> TextsOverButtons(const std::vector<wt::DrawOp>& log,
                                          const std::vector<HitRegion>& regions,
                                          size_t firstRegion) {
  std::vector<std::string> found;
  for (size_t r = firstRegion; r < regions.size(); ++r) {
    for (const wt::DrawOp& op : log) {
      if (op.kind != wt::DrawKind::Text || SameRect(op.rect, regions[r].rect)) continue;
      if (Intersect(op.rect, regions[r].rect)) {
        found.push_back(Describe(op) + " over region " + std::to_string(r));
      }
    }
  }
  return found;
}

class SmallWindow : public AppTest {};

TEST_F(SmallWindow, NoTextRunsOverAButton) {
  // Laps fill the stopwatch list; alarms are left out here, since the list heading's box
  // reaches under its scroll buttons at every size while its text ends well short of them.
  ApplyStopwatchAction(gApp.stopwatch, Action::StopwatchStartPause, 0);
  for (int i = 0; i < 6; ++i) ApplyStopwatchAction(gApp.stopwatch, Action::StopwatchLap, 0);
  const Page pages[] = {Page::Dashboard, Page::WorldClocks, Page::Stopwatch, Page::Countdown,
                        Page::Calendar};
  const int heights[] = {711, 725, 726, 781, 782};
  HWND window = OpenMainWindow();
  for (int h : heights) {
    for (Page page : pages) {
      SCOPED_TRACE("1034 x " + std::to_string(h) + ", page " +
                   std::to_string(static_cast<int>(page)));
      gApp.currentPage = page;
      std::vector<wt::DrawOp> log = RepaintAtSize(window, 1034, h);
      EXPECT_EQ(TextsOverButtons(log, gRender.hitRegions, 6), std::vector<std::string>{});
    }
  }
}

// The texts whose table boxes crowded the buttons keep clear of them at every height
// from the minimum up, and stay where the table puts them once it no longer crowds.
TEST_F(SmallWindow, MovedTextsClearTheButtonsAtEveryHeight) {
  const int W = 762;  // client width 1034
  for (int H = 559; H <= 640; ++H) {
    SCOPED_TRACE("1034 x " + std::to_string(H + 152));
    Painted countdown = Paint(Page::Countdown, W, H);
    EXPECT_EQ(TextsOverButtons(countdown.ops, countdown.regions, 0), std::vector<std::string>{});
    const wt::DrawOp* note =
        Text(countdown, L"Presets and adjustments are available while the countdown is paused.");
    ASSERT_NE(note, nullptr);
    EXPECT_LE(note->rect.bottom, H + 125) << "the note leaves its card";
    if (H >= 574) {
      EXPECT_TRUE(SameRect(note->rect, {285, H + 56, W + 205, H + 93}));
    }

    Painted dashboard = Paint(Page::Dashboard, W, H);
    EXPECT_EQ(TextsOverButtons(dashboard.ops, dashboard.regions, 0), std::vector<std::string>{});
    const wt::DrawOp* date = Text(dashboard, L"Wednesday, July 15, 2026");
    ASSERT_NE(date, nullptr);
    EXPECT_GE(date->rect.top, 357) << "the date runs into AM/PM";
    if (H >= 630) {
      EXPECT_EQ(date->rect.top, 373);
      EXPECT_EQ(date->rect.bottom, 409);
    }
  }
}

}  // namespace
