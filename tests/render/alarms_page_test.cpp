// The alarms page as drawn: editor, rows in both clock formats, scrolling.
#include <vector>

#include "support/app_harness.h"

namespace {

using namespace harness;

// Content width handed to Paint. Horizontal positions in the expected rectangles are written
// relative to it, so W + 245 is the right edge of a card whose left edge is at 245.
constexpr int W = 922;
constexpr int H = 659;  // (659 - 305) / 66 = 5 visible rows

// Tests change gApp.alarms first and then paint, because Paint reads that shared state and also
// writes to it: it pulls scrollOffset back into range. A test that checks the offset must
// therefore be clear about whether a Paint has run since the last change.
class AlarmsPage : public AppTest {
 protected:
  // Applies the action straight to the alarm state, without painting or looking up a button. That
  // is what lets tests pass indices no button on screen would carry. The argument is a row index
  // or a scroll step; actions that need neither leave it at 0.
  void Press(Action action, int32_t argument = 0) {
    ApplyAlarmAction(gApp.alarms, action, argument);
  }
  // Goes through the editor as a user would: set the time, then add. Repeats make separate alarms
  // with the same time, so a count is enough to build a long list. The editor keeps the last time
  // added.
  void Add(int hour, int minute, int times = 1) {
    gApp.alarms.editorHour = hour;
    gApp.alarms.editorMinute = minute;
    for (int i = 0; i < times; ++i) Press(Action::AlarmAdd);
  }
  // Indices carried by the REMOVE buttons, top row first.
  static std::vector<int32_t> ShownRows(const Painted& p) {
    // The regions keep their order, so the first index is the top visible row. With one REMOVE
    // button per drawn row, the result shows both how many rows fit and where the list is scrolled
    // to.
    std::vector<int32_t> rows;
    for (const HitRegion& r : p.regions) {
      if (r.action == static_cast<int32_t>(Action::AlarmRemove)) rows.push_back(r.argument);
    }
    return rows;
  }
  static bool HasScrollButtons(const Painted& p) {
    const bool up = Region(p, Action::AlarmScroll, -1) != nullptr;
    const bool down = Region(p, Action::AlarmScroll, 1) != nullptr;
    // The two buttons must come and go together. If just one is present this records a failure and
    // the method still returns false.
    EXPECT_EQ(up, down);
    return up && down;
  }
};

TEST_F(AlarmsPage, EmptyListShowsTheHintAndNoScrollButtons) {
  gApp.alarms.editorHour = 7;
  gApp.alarms.editorMinute = 5;
  Painted p = Paint(Page::Alarms, W, H);
  EXPECT_NE(Text(p, L"No alarms yet. Select a time above and press ADD ALARM."), nullptr);
  EXPECT_NE(Text(p, L"07"), nullptr);
  EXPECT_NE(Text(p, L"05"), nullptr);
  EXPECT_FALSE(HasScrollButtons(p));
  EXPECT_TRUE(ShownRows(p).empty());
  // Four editor steppers plus ADD ALARM, which is registered last and so has index 4. This has to
  // be an ASSERT, because the next lines index the vector.
  ASSERT_EQ(p.regions.size(), 5u);
  EXPECT_TRUE(SameRect(p.regions[4].rect, RECT{W + 62, 275, W + 219, 317}));
  EXPECT_TRUE(IsSelectedButton(p, p.regions[4].rect));
}

// Pins the boundary: five alarms fill the five visible rows exactly and need no scrolling, while
// the sixth brings in both buttons.
TEST_F(AlarmsPage, ScrollButtonsAppearOnlyWhenTheListOverflows) {
  Add(6, 0, 5);
  Painted fits = Paint(Page::Alarms, W, H);
  EXPECT_FALSE(HasScrollButtons(fits));
  EXPECT_EQ(ShownRows(fits), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  Add(6, 30);
  Painted over = Paint(Page::Alarms, W, H);
  EXPECT_TRUE(HasScrollButtons(over));
  EXPECT_TRUE(
      SameRect(Region(over, Action::AlarmScroll, -1)->rect, RECT{W + 87, 367, W + 144, 401}));
  EXPECT_TRUE(
      SameRect(Region(over, Action::AlarmScroll, 1)->rect, RECT{W + 154, 367, W + 220, 401}));
}

// Scrolling down has no upper limit in the state itself, since the number of visible rows depends
// on the window size. The limit is applied when the page is painted, so the order of presses and
// paints below matters.
TEST_F(AlarmsPage, TheOffsetIsClampedAtPaintAndWrittenBack) {
  Add(6, 0, 8);  // largest offset 3
  // The lower limit, unlike the upper one, holds at once: stepping up from 0 stays at 0 without a
  // paint, by button or by wheel.
  Press(Action::AlarmScroll, -1);
  EXPECT_EQ(gApp.alarms.scrollOffset, 0);
  ScrollAlarmsByWheel(gApp.alarms, 120);
  EXPECT_EQ(gApp.alarms.scrollOffset, 0);
  // A wheel delta of 0 counts as a step down; a positive one is a step up.
  ScrollAlarmsByWheel(gApp.alarms, 0);
  EXPECT_EQ(gApp.alarms.scrollOffset, 1);
  // Five steps from offset 1 give 6, past the largest useful offset of 3, and the state keeps that
  // value until the next paint.
  for (int i = 0; i < 5; ++i) Press(Action::AlarmScroll, 1);
  EXPECT_EQ(gApp.alarms.scrollOffset, 6);
  EXPECT_EQ(ShownRows(Paint(Page::Alarms, W, H)), (std::vector<int32_t>{3, 4, 5, 6, 7}));
  // Read after the paint above, which cut 6 down to 3 and stored it. Without the write-back, the
  // up button would have to be pressed three times before the list moved.
  EXPECT_EQ(gApp.alarms.scrollOffset, 3);

  // Seven alarms remain, so the largest offset drops to 7 - 5 = 2. The stored 3 is now too large,
  // and the next paint corrects it.
  Press(Action::AlarmRemove, 7);
  EXPECT_EQ(ShownRows(Paint(Page::Alarms, W, H)), (std::vector<int32_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(gApp.alarms.scrollOffset, 2);
}

// The three times cover the edges of the 12-hour clock: hour 0 becomes 12 AM, hour 12 stays 12 but
// is PM, and hour 13 becomes 01 PM. The alarms are added once and painted in both formats, so the
// format affects the drawing and not the stored time.
TEST_F(AlarmsPage, RowsFollowTheClockFormat) {
  Add(0, 15);
  Add(12, 0);
  Add(13, 5);
  struct Case {
    bool use24Hour;
    std::vector<std::wstring> times;
    std::vector<std::wstring> marks;
  };
  const Case cases[] = {
      {false, {L"12:15", L"12:00", L"01:05"}, {L"AM", L"PM", L"PM"}},
      {true, {L"00:15", L"12:00", L"13:05"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use24Hour);
    gApp.use24Hour = c.use24Hour;
    Painted p = Paint(Page::Alarms, W, H);
    std::vector<std::wstring> times;
    std::vector<std::wstring> marks;
    for (const DrawOp& op : p.ops) {
      if (op.kind != DrawKind::Text) continue;
      // The editor draws its hour and minute apart; a row's time is one "hh:mm".
      if (op.text.size() == 5 && op.text[2] == L':') times.push_back(op.text);
      // Collected from the whole page, so a mark drawn by the editor would also show up here and
      // break the expected count of three.
      if (op.text == L"AM" || op.text == L"PM") marks.push_back(op.text);
    }
    EXPECT_EQ(times, c.times);
    EXPECT_EQ(marks, c.marks);
  }
}

TEST_F(AlarmsPage, ASwitchedOffAlarmIsMutedWithAPlainOffToggle) {
  // Two alarms with the same time, so the rows differ in nothing but their enabled state. Texts
  // returns them in drawing order, top row first.
  Add(8, 30, 2);
  Press(Action::AlarmToggle, 1);
  Painted p = Paint(Page::Alarms, W, H);
  const std::vector<const DrawOp*> times = Texts(p, L"08:30");
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0]->textColor, ColorTextPrimary);
  EXPECT_EQ(times[1]->textColor, ColorTextMuted);
  const HitRegion* on = Region(p, Action::AlarmToggle, 0);
  const HitRegion* off = Region(p, Action::AlarmToggle, 1);
  ASSERT_NE(on, nullptr);
  ASSERT_NE(off, nullptr);
  EXPECT_TRUE(IsSelectedButton(p, on->rect));
  EXPECT_FALSE(IsSelectedButton(p, off->rect));
  EXPECT_NE(Text(p, L"OFF"), nullptr);
  // Second row: the first toggle starts at y 424 and rows are 66 apart, which gives 490 to 531.
  EXPECT_TRUE(SameRect(off->rect, RECT{W + 9, 424 + 66, W + 116, 424 + 66 + 41}));
}

// Minutes do not carry into the hour: 7:59 plus one minute is 7:00, and 7:00 minus one is 7:59.
// The last two cases are plain steps without a wrap.
TEST_F(AlarmsPage, EditorWrapsHourAndMinuteIndependently) {
  struct Case {
    int hour, minute;
    Action action;
    int wantHour, wantMinute;
  };
  const Case cases[] = {
      {23, 10, Action::AlarmHourUp, 0, 10},  {0, 10, Action::AlarmHourDown, 23, 10},
      {7, 59, Action::AlarmMinuteUp, 7, 0},  {7, 0, Action::AlarmMinuteDown, 7, 59},
      {7, 30, Action::AlarmMinuteUp, 7, 31}, {7, 30, Action::AlarmHourDown, 6, 30},
  };
  for (const Case& c : cases) {
    gApp.alarms.editorHour = c.hour;
    gApp.alarms.editorMinute = c.minute;
    Press(c.action);
    EXPECT_EQ(gApp.alarms.editorHour, c.wantHour) << c.hour << ":" << c.minute;
    EXPECT_EQ(gApp.alarms.editorMinute, c.wantMinute) << c.hour << ":" << c.minute;
  }
}

TEST_F(AlarmsPage, StaleIndicesChangeNothing) {
  Add(9, 0);
  // With one alarm, 0 is the sole valid index. These are one below it, one equal to the list size,
  // and one far beyond.
  for (int32_t index : {-1, 1, 5}) {
    Press(Action::AlarmToggle, index);
    Press(Action::AlarmRemove, index);
  }
  ASSERT_EQ(gApp.alarms.alarms.size(), 1u);
  EXPECT_TRUE(gApp.alarms.alarms[0].enabled);
}

TEST_F(AlarmsPage, DrawsTheWholeLayoutInOrder) {
  using harness::Button;
  using harness::Label;
  using harness::Panel;
  // Half the content width, 461 here. The clock digits, the stepper buttons and the REPEATS DAILY
  // label are placed from it, whereas right-aligned parts are placed from W.
  const int e = W / 2;
  Add(21, 45);
  Add(7, 5);
  Press(Action::AlarmToggle, 1);
  gApp.alarms.editorHour = 9;
  gApp.alarms.editorMinute = 3;
  // Expected operations in the order they are drawn. A panel or label is one operation, while a
  // button is a sequence and goes in through Append. Cards come before their contents, so that the
  // contents end up on top.
  std::vector<DrawOp> want = {
      Panel({245, 125, W + 245, 335}, ColorCard, ColorBorder, 18),
      Label(L"CREATE DAILY ALARM", {270, 143, W + 220, 169}, 13, 700, ColorAccentBright, TextLeft),
      Label(L"09", {e + 89, 182, e + 214, 262}, 57, 700, ColorTextPrimary, TextCentered),
      Label(L":", {e + 216, 182, e + 250, 262}, 48, 700, ColorAccentBright, TextCentered),
      Label(L"03", {e + 253, 182, e + 378, 262}, 57, 700, ColorTextPrimary, TextCentered)};
  harness::Append(want, Button(L"H -", {e + 75, 267, e + 149, 308}, false));
  harness::Append(want, Button(L"H +", {e + 157, 267, e + 231, 308}, false));
  harness::Append(want, Button(L"M -", {e + 239, 267, e + 313, 308}, false));
  harness::Append(want, Button(L"M +", {e + 321, 267, e + 395, 308}, false));
  harness::Append(want, Button(L"ADD ALARM", {W + 62, 275, W + 219, 317}, true));
  want.push_back(Panel({245, 354, W + 245, H + 125}, ColorCard, ColorBorder, 18));
  want.push_back(Label(L"DAILY ALARMS  /  ACTIVE WHILE THIS APP IS OPEN", {269, 370, W + 221, 396},
                       13, 700, ColorAccentBright, TextLeft));
  struct Row {
    const wchar_t* time;
    const wchar_t* mark;
    bool enabled;
  };
  const Row rows[2] = {{L"09:45", L"PM", true}, {L"07:05", L"AM", false}};
  for (int i = 0; i < 2; ++i) {
    // Row tops are 424 and 490. Each row panel runs from y - 9 to y + 50, which is 59 high and
    // leaves a gap of 7 before the next.
    const LONG y = 424 + 66 * i;
    want.push_back(Panel({262, y - 9, W + 228, y + 50}, ColorPanel, ColorPanel, 10));
    want.push_back(Label(rows[i].time, {279, y - 9, 429, y + 50}, 29, 700,
                         rows[i].enabled ? ColorTextPrimary : ColorTextMuted, TextLeft));
    want.push_back(
        Label(rows[i].mark, {425, y - 9, 478, y + 50}, 13, 600, ColorTextMuted, TextLeft));
    want.push_back(Label(L"REPEATS DAILY", {e + 165, y - 9, e + 330, y + 50}, 13, 400,
                         ColorTextMuted, TextLeft));
    // The enabled flag drives three things: the colour of the time, the caption of this toggle and
    // whether it is drawn as selected.
    harness::Append(want, Button(rows[i].enabled ? L"ON" : L"OFF", {W + 9, y, W + 116, y + 41},
                                 rows[i].enabled));
    harness::Append(want, Button(L"REMOVE", {W + 127, y, W + 221, y + 41}, false));
  }
  Painted p = Paint(Page::Alarms, W, H);
  // ExpectOpsAt compares just the operations listed in want, so the size check is needed to catch
  // extra ones drawn after them.
  EXPECT_EQ(p.ops.size(), want.size());
  harness::ExpectOpsAt(p.ops, 0, want);
}

}  // namespace
