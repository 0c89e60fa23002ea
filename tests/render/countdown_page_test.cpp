// The countdown page as drawn: time, status, bar, presets and controls.
#include <vector>

#include "support/app_harness.h"

namespace {

using namespace harness;

// This is the content size, without the sidebar and header. It fits a client area of 1194 x 811,
// since the frame takes 272 of the width and 152 of the height.
constexpr int W = 922;
constexpr int H = 659;
// The order matters as well as the values: the tests match it against the order of the preset
// regions, and index 2 is the 10 minute button.
constexpr int32_t Presets[6] = {1, 5, 10, 25, 45, 60};

// Tests set the fake tick with At, change gApp.countdown with Press, then paint and search the
// drawing log. State carries over from one Press to the next within a test, so the order of the
// calls is part of each case.
class CountdownPage : public AppTest {
 protected:
  // Goes straight to the countdown logic, without a window, a click or a region lookup. The new
  // state shows only in a Painted made afterwards.
  void Press(Action action, int32_t argument = 0) {
    ApplyCountdownAction(gApp.countdown, action, argument);
  }
  void At(ULONGLONG tick) { win32_testing::SetFakeTick(tick); }
  // The width of the accent fill that starts where the track does, or 0 when none is drawn.
  static int FillWidth(const Painted& p) {
    // The track must be found before the fill can be recognised, so this relies on the track being
    // drawn first.
    const DrawOp* track = nullptr;
    for (const DrawOp& op : p.ops) {
      if (op.kind != DrawKind::RoundRect) continue;
      // Both colours have to match, because the card and the plain buttons also have a ColorBorder
      // outline but a different fill.
      if (track == nullptr && op.fill == ColorBorder && op.pen == ColorBorder) track = &op;
      // The START button is filled with the accent too, so colour alone is not enough. Only the
      // fill shares the track's top left corner.
      if (track != nullptr && op.fill == ColorAccent && op.rect.left == track->rect.left &&
          op.rect.top == track->rect.top) {
        return op.rect.right - op.rect.left;
      }
    }
    return 0;
  }
  // Returns a list, not a single value, so that a test can also tell apart no highlight and
  // several highlights. A preset without a region is left out.
  static std::vector<int32_t> SelectedPresets(const Painted& p) {
    std::vector<int32_t> selected;
    for (int32_t minutes : Presets) {
      const HitRegion* r = Region(p, Action::CountdownPreset, minutes);
      if (r != nullptr && IsSelectedButton(p, r->rect)) selected.push_back(minutes);
    }
    return selected;
  }
  // The one status line drawn, whichever of the three it is.
  static const DrawOp* Status(const Painted& p) {
    for (const wchar_t* status : {L"COUNTING DOWN", L"TIMER FINISHED", L"READY WHEN YOU ARE"}) {
      if (const DrawOp* op = Text(p, status)) return op;
    }
    return nullptr;
  }
};

TEST_F(CountdownPage, InitialPageIsFiveMinutesReady) {
  Painted p = Paint(Page::Countdown, W, H);
  EXPECT_NE(Text(p, L"00:05:00"), nullptr);
  ASSERT_NE(Status(p), nullptr);
  EXPECT_EQ(Status(p)->text, L"READY WHEN YOU ARE");
  EXPECT_EQ(Status(p)->textColor, ColorTextMuted);
  // A full bar is as wide as its track, which runs from 305 to W + 185: 1107 - 305 = 802 pixels.
  EXPECT_EQ(FillWidth(p), W - 120);
  EXPECT_EQ(SelectedPresets(p), std::vector<int32_t>{5});
  EXPECT_NE(Text(p, L"START"), nullptr);
  // An assertion that stops the test, because the loops below index ten regions: six presets, then
  // four controls.
  ASSERT_EQ(p.regions.size(), 10u);
  const Action tail[4] = {Action::CountdownSubtractMinute, Action::CountdownAddMinute,
                          Action::CountdownStartPause, Action::CountdownReset};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p.regions[k].argument, Presets[k]);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p.regions[6 + k].action, static_cast<int32_t>(tail[k]));
}

TEST_F(CountdownPage, CountingPausingAndMinuteSteps) {
  At(10000);
  Press(Action::CountdownStartPause);
  // One millisecond after the start 299999 ms are left. The page drops the part second, so it
  // shows 00:04:59 at once.
  At(10001);
  Painted counting = Paint(Page::Countdown, W, H);
  EXPECT_NE(Text(counting, L"PAUSE"), nullptr);
  EXPECT_NE(Text(counting, L"00:04:59"), nullptr);
  EXPECT_EQ(Status(counting)->text, L"COUNTING DOWN");
  EXPECT_EQ(Status(counting)->textColor, ColorAccentBright);
  // The duration is still five minutes here, but no preset is highlighted while the countdown
  // runs.
  EXPECT_TRUE(SelectedPresets(counting).empty());

  // 150400 ms after the start, 300000 - 150400 = 149600 ms are left. That is 149 whole seconds, or
  // 00:02:29.
  At(10000 + 150400);
  Press(Action::CountdownStartPause);
  Painted paused = Paint(Page::Countdown, W, H);
  EXPECT_NE(Text(paused, L"00:02:29"), nullptr);
  EXPECT_EQ(Status(paused)->text, L"READY WHEN YOU ARE");
  EXPECT_EQ(SelectedPresets(paused), std::vector<int32_t>{5});
  // The bar uses milliseconds, not the seconds shown: 149600 / 300000 * 802 = 399.93, cut to 399
  // pixels.
  EXPECT_EQ(FillWidth(paused), static_cast<int>(149600.0 / 300000.0 * (W - 120)));

  // Adds to what is left, not to the preset: 149600 + 60000 = 209600 ms, or 00:03:29. That becomes
  // the new full length, so the bar is full again and no preset matches.
  Press(Action::CountdownAddMinute);
  Painted added = Paint(Page::Countdown, W, H);
  EXPECT_NE(Text(added, L"00:03:29"), nullptr);
  EXPECT_EQ(FillWidth(added), W - 120);
  EXPECT_TRUE(SelectedPresets(added).empty());
}

TEST_F(CountdownPage, SubtractingBelowZeroFinishesAndStartThenDoesNothing) {
  // A one minute preset makes the 30 seconds left after the pause smaller than the single minute
  // step taken next.
  Press(Action::CountdownPreset, 1);
  At(1000);
  Press(Action::CountdownStartPause);
  At(31000);
  Press(Action::CountdownStartPause);  // 30 s left
  // 30 s less 60 s would be negative. The remaining time has to stop at zero, which is the
  // finished state.
  Press(Action::CountdownSubtractMinute);
  // With nothing left, this press must not start the countdown, hence the check that running stays
  // false.
  Press(Action::CountdownStartPause);
  Painted p = Paint(Page::Countdown, W, H);
  EXPECT_FALSE(gApp.countdown.running);
  EXPECT_NE(Text(p, L"00:00:00"), nullptr);
  EXPECT_EQ(Status(p)->text, L"TIMER FINISHED");
  // FillWidth gives 0 both for a missing fill and for one of no width, so either way of drawing an
  // empty bar passes.
  EXPECT_EQ(FillWidth(p), 0);
  EXPECT_NE(Text(p, L"START"), nullptr);
}

TEST_F(CountdownPage, PresetsAndStepsAreIgnoredWhileCounting) {
  At(1000);
  Press(Action::CountdownStartPause);
  // A copy taken after the start, so that only the three presses can make a difference. The fake
  // tick does not move between the copy and the comparison.
  const CountdownState before = gApp.countdown;
  const std::pair<Action, int32_t> presses[] = {{Action::CountdownPreset, 60},
                                                {Action::CountdownAddMinute, 0},
                                                {Action::CountdownSubtractMinute, 0}};
  for (const auto& [action, argument] : presses) Press(action, argument);
  EXPECT_TRUE(gApp.countdown.running);
  EXPECT_EQ(gApp.countdown.remainingMs, before.remainingMs);
  EXPECT_EQ(gApp.countdown.durationMs, before.durationMs);

  // Unlike the presets and steps, reset works while counting. It returns to the five minutes in
  // force at the start, so the ignored 60 minute preset has left no trace.
  Press(Action::CountdownReset);
  Painted p = Paint(Page::Countdown, W, H);
  EXPECT_FALSE(gApp.countdown.running);
  EXPECT_NE(Text(p, L"00:05:00"), nullptr);
  EXPECT_EQ(FillWidth(p), W - 120);
}

TEST_F(CountdownPage, LongDurationsAreNotWrapped) {
  Press(Action::CountdownPreset, 60);
  EXPECT_NE(Text(Paint(Page::Countdown, W, H), L"01:00:00"), nullptr);
  // 60 minutes plus 99 * 60 single steps make 6000 minutes. The hours must grow to three digits
  // and read 100:00:00, not roll over at 24 or 100.
  for (int i = 0; i < 99 * 60; ++i) Press(Action::CountdownAddMinute);
  Painted p = Paint(Page::Countdown, W, H);
  EXPECT_NE(Text(p, L"100:00:00"), nullptr);
  EXPECT_EQ(FillWidth(p), W - 120);
}

TEST_F(CountdownPage, GeometryFollowsTheContentWidth) {
  Painted p = Paint(Page::Countdown, 900, H);
  ASSERT_FALSE(PanelsAt(p, RECT{305, 397, 1085, 409}).empty());
  // The area is 900 - 120 = 780 wide. Five gaps of 9 leave 735, and 735 / 6 gives 122 whole pixels
  // per button, so the left edges are 131 apart.
  const LONG presetLefts[6] = {305, 436, 567, 698, 829, 960};
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(SameRect(p.regions[k].rect, RECT{presetLefts[k], 495, presetLefts[k] + 122, 538}))
        << Str(p.regions[k].rect);
  }
  for (int k = 0; k < 4; ++k) {
    // Four buttons of 160 with gaps of 12 take 676 pixels. Centred in 780 they start at 305 + 52 =
    // 357, and each next one is 172 further right.
    const LONG left = 357 + 172 * k;
    EXPECT_TRUE(SameRect(p.regions[6 + k].rect, RECT{left, 580, left + 160, 630}));
  }
  struct Case {
    int width;
    int displaySize;
  };
  // The digits are a ninth of the width in whole pixels, held between 55 and 102. So 494 / 9 = 54
  // is raised to 55, 917 gives 101, 918 gives 102, and 1500 is cut back to 102.
  const Case sizes[] = {{494, 55}, {495, 55}, {700, 77}, {917, 101}, {918, 102}, {1500, 102}};
  for (const Case& c : sizes) {
    Painted sized = Paint(Page::Countdown, c.width, H);
    const DrawOp* display = Text(sized, L"00:05:00");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->fontSize, c.displaySize) << c.width;
  }
}

// The note stays where the table puts it (H + 56) unless that would reach into the control
// row (580 to 630); then it sits right under the row, still inside the card.
TEST_F(CountdownPage, DrawsTheWholeLayoutInOrder) {
  using harness::Button;
  using harness::Label;
  using harness::Panel;
  // Heights 573 to 575 bracket the switch in noteTop: 573 + 56 = 629 would overlap the row by a
  // pixel and becomes 630, 574 gives 630 exactly, and 575 gives 631. At width 762 the control row
  // is wider than the 642 pixel area, so centring puts it at 288, left of the presets.
  struct Case {
    int w, h;
    int displaySize, presetWidth, controlsLeft, noteTop;
  } cases[] = {
      {900, 659, 100, 122, 357, 715},
      {762, 559, 84, 99, 288, 630},  // client 1034 x 711, the smallest window
      {762, 573, 84, 99, 288, 630},
      {762, 574, 84, 99, 288, 630},  // client 1034 x 726: the note clears the row by itself
      {762, 575, 84, 99, 288, 631},
  };
  // Pressed once for all the sizes. It makes the 10 MIN button, k == 2 below, the highlighted one.
  Press(Action::CountdownPreset, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const int w = c.w;
    std::vector<DrawOp> want = {
        Panel({245, 125, w + 245, c.h + 125}, ColorCard, ColorBorder, 20),
        Label(L"COUNTDOWN TIMER", {273, 147, w + 223, 173}, 13, 700, ColorAccentBright, TextLeft),
        Label(L"00:10:00", {280, 225, w + 210, 340}, c.displaySize, 700, ColorTextPrimary,
              TextCentered),
        Label(L"READY WHEN YOU ARE", {280, 338, w + 210, 374}, 16, 600, ColorTextMuted,
              TextCentered),
        Panel({305, 397, w + 185, 409}, ColorBorder, ColorBorder, 8),
        Panel({305, 397, 305 + w - 120, 409}, ColorAccent, ColorAccent, 8),
        Label(L"QUICK PRESETS", {305, 459, w + 185, 485}, 13, 700, ColorAccentBright, TextLeft)};
    const wchar_t* presets[6] = {L"1 MIN", L"5 MIN", L"10 MIN", L"25 MIN", L"45 MIN", L"60 MIN"};
    for (int k = 0; k < 6; ++k) {
      const LONG left = 305 + k * (c.presetWidth + 9);
      harness::Append(want, Button(presets[k], {left, 495, left + c.presetWidth, 538}, k == 2));
    }
    const LONG cl = c.controlsLeft;
    harness::Append(want, Button(L"- 1 MIN", {cl, 580, cl + 160, 630}, false));
    harness::Append(want, Button(L"+ 1 MIN", {cl + 172, 580, cl + 332, 630}, false));
    // START has the selected look although the countdown is stopped: here the accent marks the
    // main control, not a state.
    harness::Append(want, Button(L"START", {cl + 344, 580, cl + 504, 630}, true));
    harness::Append(want, Button(L"RESET", {cl + 516, 580, cl + 676, 630}, false));
    want.push_back(Label(L"Presets and adjustments are available while the countdown is paused.",
                         {285, c.noteTop, w + 205, c.noteTop + 37}, 14, 400, ColorTextMuted,
                         TextCentered));
    Painted p = Paint(Page::Countdown, w, c.h);
    // ExpectOpsAt is given only the expected run of drawings, so the count is compared separately
    // to catch extra ones after the note.
    EXPECT_EQ(p.ops.size(), want.size());
    harness::ExpectOpsAt(p.ops, 0, want);
  }
}

}  // namespace
