// The calendar page as drawn: grid placement, backgrounds, title and footer.
#include <map>
#include <string>
#include <vector>

#include "support/app_harness.h"

namespace {

using namespace harness;

// (922 - 46) / 7 is 125 in whole numbers, and (659 - 225) / 6 is 72. The grid always reserves six
// rows, however many the month fills.
constexpr int W = 922;  // cw = 125
constexpr int H = 659;  // rh = 72

class CalendarPage : public AppTest {
 protected:
  // Replaces the whole calendar state: the month on display and the selected day in it. No action
  // is involved, so any date can be shown directly.
  void Show(int year, int month, int day) { gApp.calendar = CalendarState{year, month, day}; }
  // Day number -> the cell its region covers.
  static std::map<int, RECT> Cells(const Painted& p) {
    std::map<int, RECT> cells;
    for (const HitRegion& r : p.regions) {
      if (r.action == static_cast<int32_t>(Action::CalendarSelectDay)) cells[r.argument] = r.rect;
    }
    return cells;
  }
  // Row and column count from 0, with Sunday as column 0. Cells are inset within their slots,
  // leaving gaps of 10 across and 6 down: column 0 covers x 273 to 388 and column 1 starts at 398.
  // The defaults fit W and H; other page sizes must pass their own cell size.
  static RECT CellAt(int row, int column, int cw = (W - 46) / 7, int rh = (H - 225) / 6) {
    return RECT{273 + column * cw, 280 + row * rh, 263 + (column + 1) * cw, 274 + (row + 1) * rh};
  }
};

TEST_F(CalendarPage, MonthsTakeFourToSixRows) {
  struct Case {
    int year, month;
    int lastDay;
    int lastRow, lastColumn;
  };
  // A day's slot is the column of the 1st plus the day minus 1. For May that is 5 + 30 = 35, so
  // row 35 / 7 = 5 and column 0. August starts in column 6, and its 31st lands in slot 36, row 5,
  // column 1.
  const Case cases[] = {
      {2026, 2, 28, 3, 6},  // begins on a Sunday: exactly four rows
      {2026, 5, 31, 5, 0},  // begins on a Friday: the 31st alone on the sixth row
      {2026, 8, 31, 5, 1},  // begins on a Saturday: 30th and 31st on the sixth row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    Show(c.year, c.month, 1);
    std::map<int, RECT> cells = Cells(Paint(Page::Calendar, W, H));
    ASSERT_EQ(cells.size(), static_cast<size_t>(c.lastDay));
    EXPECT_TRUE(SameRect(cells[c.lastDay], CellAt(c.lastRow, c.lastColumn)))
        << Str(cells[c.lastDay]);
  }
  // The first day and the first cell of the sixth row: 1 August is in slot 6, row 0, and the 30th
  // in slot 6 + 29 = 35, row 5, column 0.
  Show(2026, 8, 1);
  std::map<int, RECT> august = Cells(Paint(Page::Calendar, W, H));
  EXPECT_TRUE(SameRect(august[1], CellAt(0, 6)));
  EXPECT_TRUE(SameRect(august[30], CellAt(5, 0)));
}

TEST_F(CalendarPage, SmallHeightsKeepAMinimumRowHeight) {
  Show(2026, 5, 1);
  // At this size the columns are (760 - 46) / 7 = 102 wide. The row formula would give (400 - 225)
  // / 6 = 29, but rows stop shrinking at 45. May needs the sixth row, so the check multiplies the
  // row height by five and shows a wrong minimum clearly.
  std::map<int, RECT> cells = Cells(Paint(Page::Calendar, 760, 400));
  EXPECT_TRUE(SameRect(cells[31], CellAt(5, 0, 102, 45))) << Str(cells[31]);
}

TEST_F(CalendarPage, WeekdayHeadersSpanTheColumns) {
  Show(2026, 3, 5);
  Painted p = Paint(Page::Calendar, W, H);
  const wchar_t* names[7] = {L"SUN", L"MON", L"TUE", L"WED", L"THU", L"FRI", L"SAT"};
  for (int k = 0; k < 7; ++k) {
    const DrawOp* header = Text(p, names[k]);
    ASSERT_NE(header, nullptr);
    // Headers fill the full 125-pixel column without gaps, so each extends 5 pixels beyond the day
    // cells on both sides.
    EXPECT_TRUE(SameRect(header->rect, RECT{268 + k * 125, 231, 268 + (k + 1) * 125, 271}));
    EXPECT_EQ(header->textColor, ColorAccentBright);
  }
}

TEST_F(CalendarPage, CellBackgroundsMarkSelectionTodayAndWeekends) {
  // The fixture's clock says 15 July 2026 (a Wednesday).
  Show(2026, 7, 10);
  Painted p = Paint(Page::Calendar, W, H);
  std::map<int, RECT> cells = Cells(p);
  struct Case {
    int day;
    bool drawn;
    COLORREF fill, border;
    int weight;
    COLORREF text;
  };
  // The days are chosen so that one reason applies at a time: the 10th is a Friday and the 15th a
  // Wednesday, so neither gets its panel from being a weekend. An ordinary weekday has no panel,
  // just its number.
  const Case cases[] = {
      {10, true, ColorAccent, ColorAccent, 700, ColorAppBackground},  // selected
      {15, true, ColorPanel, ColorAccent, 600, ColorTextPrimary},     // today
      {5, true, ColorPanel, ColorPanel, 600, ColorTextPrimary},       // Sunday
      {4, true, ColorPanel, ColorPanel, 600, ColorTextPrimary},       // Saturday
      {14, false, 0, 0, 600, ColorTextPrimary},                       // Tuesday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    std::vector<const DrawOp*> panels = PanelsAt(p, cells[c.day]);
    // At most one panel per cell: the states replace each other and are not drawn in layers.
    ASSERT_EQ(panels.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      EXPECT_EQ(panels[0]->fill, c.fill);
      EXPECT_EQ(panels[0]->pen, c.border);
      EXPECT_EQ(panels[0]->cornerWidth, 12);
    }
    const DrawOp* number = Text(p, std::to_wstring(c.day));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->fontWeight, c.weight);
    EXPECT_EQ(number->textColor, c.text);
  }

  Show(2026, 7, 15);  // today selected: drawn as selected only
  Painted selectedToday = Paint(Page::Calendar, W, H);
  // Selection wins over the today mark, so the cell has a single panel with the accent fill and
  // not the today style as well.
  std::vector<const DrawOp*> panels = PanelsAt(selectedToday, Cells(selectedToday)[15]);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0]->fill, ColorAccent);

  // Same day number as today but a different month, so a comparison by day alone would fail here.
  // A panel fill with an accent border is what identifies the today style; the selected cell has
  // an accent fill and does not match.
  Show(2026, 4, 15);  // another month has no today cell
  for (const DrawOp& op : Paint(Page::Calendar, W, H).ops) {
    EXPECT_FALSE(op.kind == DrawKind::RoundRect && op.fill == ColorPanel && op.pen == ColorAccent);
  }
}

TEST_F(CalendarPage, TitleIsLocalisedAndFooterIsZeroPadded) {
  Show(2026, 12, 5);
  EXPECT_NE(Text(Paint(Page::Calendar, W, H), L"December 2026"), nullptr);
  // Stays in force for the rest of the test, so the March footer below is painted under the German
  // locale as well and still has its English label and year-month-day order.
  win32_testing::OverrideLocale("de_DE");
  Painted german = Paint(Page::Calendar, W, H);
  const DrawOp* title = Text(german, L"Dezember 2026");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(SameRect(title->rect, RECT{277, 145, W - 63, 198}));
  EXPECT_EQ(title->fontSize, 30);

  Show(2026, 3, 5);
  Painted march = Paint(Page::Calendar, W, H);
  const DrawOp* footer = Text(march, L"SELECTED DATE:  2026-03-05");
  ASSERT_NE(footer, nullptr);
  EXPECT_TRUE(SameRect(footer->rect, RECT{275, H + 70, W + 215, H + 106}));
}

TEST_F(CalendarPage, ButtonsComeFirstAndDaysFollowInOrder) {
  Show(2026, 2, 1);
  Painted p = Paint(Page::Calendar, W, H);
  // Three navigation buttons and the 28 days of February. The order is part of the check: day d is
  // expected at index 2 + d, so day 1 follows the buttons at index 3.
  ASSERT_EQ(p.regions.size(), 3u + 28u);
  EXPECT_EQ(p.regions[0].action, static_cast<int32_t>(Action::CalendarPrevMonth));
  EXPECT_EQ(p.regions[1].action, static_cast<int32_t>(Action::CalendarToday));
  EXPECT_EQ(p.regions[2].action, static_cast<int32_t>(Action::CalendarNextMonth));
  // TODAY is drawn in the selected style although the month shown is not the current one.
  EXPECT_TRUE(IsSelectedButton(p, p.regions[1].rect));
  EXPECT_FALSE(IsSelectedButton(p, p.regions[0].rect));
  for (int d = 1; d <= 28; ++d) EXPECT_EQ(p.regions[2 + d].argument, d);
}

TEST_F(CalendarPage, DrawsTheWholeLayoutInOrder) {
  using harness::Button;
  using harness::Label;
  using harness::Panel;
  // With the 1st in column 0, a day's row and column come straight from d - 1. The fixture's date
  // is in July, so no today cell has to be expected.
  Show(2026, 2, 10);  // four full rows, Sunday the 1st
  std::vector<DrawOp> want = {
      Panel({245, 125, W + 245, H + 125}, ColorCard, ColorBorder, 19),
      Label(L"February 2026", {277, 145, W - 63, 198}, 30, 700, ColorTextPrimary, TextLeft)};
  harness::Append(want, Button(L"PREV", {W - 62, 151, W + 28, 192}, false));
  harness::Append(want, Button(L"TODAY", {W + 39, 151, W + 129, 192}, true));
  harness::Append(want, Button(L"NEXT", {W + 140, 151, W + 222, 192}, false));
  want.push_back(harness::Line(269, 212, W + 221, 212, ColorBorder));
  const wchar_t* names[7] = {L"SUN", L"MON", L"TUE", L"WED", L"THU", L"FRI", L"SAT"};
  for (int k = 0; k < 7; ++k) {
    want.push_back(Label(names[k], {268 + k * 125, 231, 268 + (k + 1) * 125, 271}, 13, 700,
                         ColorAccentBright, TextCentered));
  }
  for (int d = 1; d <= 28; ++d) {
    // Day 10, for example, gives 9 / 7 = row 1 and 9 % 7 = column 2.
    const RECT cell = CellAt((d - 1) / 7, (d - 1) % 7);
    const bool selected = d == 10;
    // Selection is tested before the weekend, as a selected weekend day would get one panel, not
    // two. The panel comes before the number, which would otherwise be painted over.
    if (selected) {
      want.push_back(Panel(cell, ColorAccent, ColorAccent, 12));
    } else if ((d - 1) % 7 == 0 || (d - 1) % 7 == 6) {
      want.push_back(Panel(cell, ColorPanel, ColorPanel, 12));
    }
    want.push_back(Label(std::to_wstring(d), cell, 19, selected ? 700 : 600,
                         selected ? ColorAppBackground : ColorTextPrimary, TextCentered));
  }
  want.push_back(Label(L"SELECTED DATE:  2026-02-10", {275, H + 70, W + 215, H + 106}, 16, 600,
                       ColorTextMuted, TextLeft));
  Painted p = Paint(Page::Calendar, W, H);
  // Catches operations drawn after the footer, which the comparison with want does not reach.
  EXPECT_EQ(p.ops.size(), want.size());
  harness::ExpectOpsAt(p.ops, 0, want);
}

}  // namespace
