// The stopwatch page as drawn: display, buttons, lap rows and geometry.
#include <vector>

#include "support/app_harness.h"

namespace {

using namespace harness;

// Drives the stopwatch through its actions under a fake tick, then paints the page and compares
// the draw log and hit regions with exact texts, rectangles, fonts and colours. The fixture's
// helpers set the tick and apply actions directly to gApp.stopwatch, with no window or click
// involved. An action or a paint uses the tick set last, so the tick must be set before either.
constexpr int W = 922;  // content size of the 1194 x 811 client area
constexpr int H = 659;

class StopwatchPage : public AppTest {
 protected:
  // Skips hit regions and the window procedure, so nothing repaints by itself and each test paints
  // when it wants to look.
  void Press(Action action) { ApplyStopwatchAction(gApp.stopwatch, action, 0); }
  void At(ULONGLONG tick) { win32_testing::SetFakeTick(tick); }
  // Runs from a fresh stopwatch and records laps at these elapsed times.
  void LapsAt(const std::vector<ULONGLONG>& elapsed) {
    // Starting at 5000 instead of 0 means the start tick has to be subtracted: a lap at elapsed
    // 10000 is pressed at tick 15000. The stopwatch must be stopped beforehand, since the same
    // action also pauses, and the elapsed times must ascend.
    At(5000);
    Press(Action::StopwatchStartPause);
    for (ULONGLONG e : elapsed) {
      At(5000 + e);
      Press(Action::StopwatchLap);
    }
  }
};

TEST_F(StopwatchPage, FreshPageShowsZeroStartAndTheEmptyListText) {
  Painted p = Paint(Page::Stopwatch, W, H);
  const DrawOp* display = Text(p, L"00:00:00.00");
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(SameRect(display->rect, RECT{275, 180, W + 215, 288}));
  EXPECT_EQ(display->fontSize, 83);
  EXPECT_EQ(display->fontWeight, 700);
  EXPECT_NE(Text(p, L"START"), nullptr);
  const DrawOp* empty = Text(p, L"Start the stopwatch and press LAP to record splits.");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->textColor, ColorTextMuted);
  EXPECT_TRUE(Texts(p, L"LAP 1").empty());
  ASSERT_EQ(p.regions.size(), 3u);
  EXPECT_EQ(p.regions[0].action, static_cast<int32_t>(Action::StopwatchStartPause));
  EXPECT_EQ(p.regions[1].action, static_cast<int32_t>(Action::StopwatchLap));
  EXPECT_EQ(p.regions[2].action, static_cast<int32_t>(Action::StopwatchReset));
  EXPECT_TRUE(IsSelectedButton(p, p.regions[0].rect));
  EXPECT_FALSE(IsSelectedButton(p, p.regions[1].rect));
}

TEST_F(StopwatchPage, PauseFreezesTheDisplayAndStartResumesWithoutThePause) {
  At(1000);
  Press(Action::StopwatchStartPause);
  At(2000);
  EXPECT_NE(Text(Paint(Page::Stopwatch, W, H), L"PAUSE"), nullptr);
  At(2234);
  Press(Action::StopwatchStartPause);
  At(90000);
  Painted paused = Paint(Page::Stopwatch, W, H);
  // The run lasted from tick 1000 to 2234, which is 1234 ms. The display cuts this to hundredths,
  // and the long wait until 90000 adds nothing.
  EXPECT_NE(Text(paused, L"00:00:01.23"), nullptr);
  EXPECT_NE(Text(paused, L"START"), nullptr);

  Press(Action::StopwatchLap);  // paused: nothing recorded
  EXPECT_TRUE(gApp.stopwatch.laps.empty());
  Press(Action::StopwatchStartPause);
  At(90000 + 766);
  Press(Action::StopwatchLap);
  ASSERT_EQ(gApp.stopwatch.laps.size(), 1u);
  // The 1234 ms from before the pause plus 766 ms after resuming at tick 90000 make exactly 2000.
  EXPECT_EQ(gApp.stopwatch.laps[0], 2000u);
  EXPECT_NE(Text(Paint(Page::Stopwatch, W, H), L"00:00:02.00"), nullptr);
}

TEST_F(StopwatchPage, LapRowsShowNewestFirstWithSplitsCumulativesAndStripes) {
  LapsAt({10000, 25500, 26000});
  Painted p = Paint(Page::Stopwatch, W, H);
  struct Row {
    const wchar_t* label;
    const wchar_t* split;
    const wchar_t* cumulative;
    bool striped;
  };
  // A split is the distance to the lap before it, so lap 3 shows 26000 - 25500 = 500 ms. Lap 1 has
  // no predecessor, and its split equals its cumulative time. Stripes follow the position on
  // screen, starting with the top row.
  const Row rows[] = {{L"LAP 3", L"00:00:00.50", L"00:00:26.00", true},
                      {L"LAP 2", L"00:00:15.50", L"00:00:25.50", false},
                      {L"LAP 1", L"00:00:10.00", L"00:00:10.00", true}};
  EXPECT_EQ(Text(p, L"Start the stopwatch and press LAP to record splits."), nullptr);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    // Rows are 41 high and repeat every 46, which leaves a gap of 5.
    const LONG top = 464 + 46 * r;
    const DrawOp* label = Text(p, rows[r].label);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(SameRect(label->rect, RECT{280, top, 430, top + 41}));
    bool splitFound = false;
    bool cumulativeFound = false;
    for (const DrawOp& op : p.ops) {
      // Text alone cannot tell the columns apart, because lap 1 draws 00:00:10.00 twice. The row's
      // top and the column's left edge settle which one was found.
      if (op.kind != DrawKind::Text || op.rect.top != top) continue;
      if (op.text == rows[r].split && op.rect.left == W / 3 + 245) splitFound = true;
      if (op.text == rows[r].cumulative && op.rect.left == W - 30 && (op.format & DT_RIGHT) != 0) {
        cumulativeFound = true;
      }
    }
    EXPECT_TRUE(splitFound);
    EXPECT_TRUE(cumulativeFound);
    std::vector<const DrawOp*> stripe = PanelsAt(p, RECT{262, top, W + 228, top + 41});
    EXPECT_EQ(stripe.size(), rows[r].striped ? 1u : 0u);
    if (!stripe.empty()) {
      EXPECT_EQ(stripe[0]->fill, ColorPanel);
    }
  }
}

TEST_F(StopwatchPage, OnlyTheNewestLapsThatFitAreShown) {
  LapsAt({1000, 2000, 3000, 4000, 5000, 6000});
  struct Case {
    int height;
    std::vector<std::wstring> shown;
  };
  // The card ends at height + 125 and the rows start at 464. Height 560 leaves 685 - 464 = 221,
  // room for four steps of 46, while 426 leaves 87, room for one. At 200 the card ends above the
  // first row, yet the newest lap is still drawn.
  const Case cases[] = {
      {560, {L"LAP 6", L"LAP 5", L"LAP 4", L"LAP 3"}},
      {426, {L"LAP 6"}},
      {200, {L"LAP 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    std::vector<std::wstring> labels;
    for (const std::wstring& t : AllTexts(Paint(Page::Stopwatch, W, c.height))) {
      // The list heading also begins with "LAP " and has to be left out by name. The button's
      // plain "LAP" lacks the trailing space and never matches.
      if (t.rfind(L"LAP ", 0) == 0 && t != L"LAP HISTORY  /  NEWEST FIRST") labels.push_back(t);
    }
    EXPECT_EQ(labels, c.shown);
  }
}

TEST_F(StopwatchPage, ResetWhileRunningStopsZeroesAndEmpties) {
  LapsAt({1000, 2000});
  Press(Action::StopwatchReset);
  // Time moves on after the reset, so a stopwatch that was still running would show more than zero
  // here.
  At(50000);
  Painted p = Paint(Page::Stopwatch, W, H);
  EXPECT_NE(Text(p, L"00:00:00.00"), nullptr);
  EXPECT_NE(Text(p, L"START"), nullptr);
  EXPECT_TRUE(Texts(p, L"LAP 1").empty());
  Press(Action::StopwatchStartPause);
  At(50500);
  // Only the 500 ms since the new start count; nothing of the run before the reset remains.
  EXPECT_NE(Text(Paint(Page::Stopwatch, W, H), L"00:00:00.50"), nullptr);
}

TEST_F(StopwatchPage, ButtonsAndDisplayFollowTheContentWidth) {
  struct Case {
    int width;
    LONG buttonLeft;
    int displaySize;
  };
  // Three buttons of 160 with gaps of 12 take 504, and the rest is split evenly: width 527 gives
  // 245 + 23 / 2 = 256 in whole numbers. The font sizes match width / 11 held between 48 and 89,
  // so 700 gives 63 and 1400 stops at 89.
  const Case cases[] = {{504, 245, 48}, {527, 256, 48}, {700, 343, 63},
                        {900, 443, 81}, {979, 482, 89}, {1400, 693, 89}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Painted p = Paint(Page::Stopwatch, c.width, H);
    ASSERT_EQ(p.regions.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      const LONG left = c.buttonLeft + 172 * k;
      EXPECT_TRUE(SameRect(p.regions[k].rect, RECT{left, 309, left + 160, 356}))
          << Str(p.regions[k].rect);
    }
    const DrawOp* display = Text(p, L"00:00:00.00");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->fontSize, c.displaySize);
  }
}

TEST_F(StopwatchPage, DrawsTheWholeLayoutInOrder) {
  using harness::Button;
  using harness::Label;
  using harness::Panel;
  LapsAt({10000, 25500});
  // The stopwatch is still running after the laps, so the display reads 30 seconds and the first
  // button says PAUSE.
  At(5000 + 30000);
  std::vector<DrawOp> want = {
      Panel({245, 125, W + 245, 379}, ColorCard, ColorBorder, 20),
      Label(L"ELAPSED TIME", {271, 146, W + 219, 172}, 13, 700, ColorAccentBright, TextLeft),
      Label(L"00:00:30.00", {275, 180, W + 215, 288}, 83, 700, ColorTextPrimary, TextCentered)};
  harness::Append(want, Button(L"PAUSE", {454, 309, 614, 356}, true));
  harness::Append(want, Button(L"LAP", {626, 309, 786, 356}, false));
  harness::Append(want, Button(L"RESET", {798, 309, 958, 356}, false));
  want.push_back(Panel({245, 400, W + 245, H + 125}, ColorCard, ColorBorder, 18));
  want.push_back(Label(L"LAP HISTORY  /  NEWEST FIRST", {270, 418, W + 220, 444}, 13, 700,
                       ColorAccentBright, TextLeft));
  want.push_back(Panel({262, 464, W + 228, 505}, ColorPanel, ColorPanel, 8));
  want.push_back(Label(L"LAP 2", {280, 464, 430, 505}, 15, 600, ColorTextMuted, TextLeft));
  want.push_back(Label(L"00:00:15.50", {W / 3 + 245, 464, W / 3 + 485, 505}, 19, 600,
                       ColorTextPrimary, TextLeft));
  want.push_back(
      Label(L"00:00:25.50", {W - 30, 464, W + 210, 505}, 17, 400, ColorAccentBright, TextRight));
  want.push_back(Label(L"LAP 1", {280, 510, 430, 551}, 15, 600, ColorTextMuted, TextLeft));
  want.push_back(Label(L"00:00:10.00", {W / 3 + 245, 510, W / 3 + 485, 551}, 19, 600,
                       ColorTextPrimary, TextLeft));
  want.push_back(
      Label(L"00:00:10.00", {W - 30, 510, W + 210, 551}, 17, 400, ColorAccentBright, TextRight));
  Painted p = Paint(Page::Stopwatch, W, H);
  // Comparing the counts as well makes an extra operation at the end of the log fail.
  EXPECT_EQ(p.ops.size(), want.size());
  harness::ExpectOpsAt(p.ops, 0, want);
}

}  // namespace
