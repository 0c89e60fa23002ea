// The dashboard through the draw log: its derived values and every element
// of its layout, the clock texts, year progress and its five regions.
#include "pages/dashboard.h"

#include "support/app_harness.h"

namespace {

using namespace harness;

// Derived values for one content size, worked out by hand from the layout rules.
// dateTop is 373 unless the buttons (mainHeight + 63) would start above the date's bottom.
struct Derived {
  // Rules that reproduce the rows: mainHeight is 55% of H, held to 340 to 420; clockRadius is
  // (mainHeight - 110) / 2, at most 137; textLeft is 2 * clockRadius + 335; timeSize is (W + 220 -
  // textLeft) / 7, at most 90; cardTop is mainHeight + 144; cardWidth is (W - 32) / 3; cardBottom
  // is H + 124, but at least cardTop + 145; toolWidth is (cardWidth - 46) / 2. Divisions drop the
  // remainder. For H = 659: 362, 126 and 587.
  int W, H;
  int mainHeight, clockRadius, textLeft, timeSize, cardTop, cardWidth, cardBottom, utcSize,
      toolWidth, dateTop;
};

// The last two rows sit on either side of the dateTop switch. With mainHeight 345 the buttons
// start at 408, above the date's normal bottom of 409, so the date moves up to 372. With 346 they
// start at 409 and it stays at 373.
const Derived Sizes[] = {
    {762, 559, 340, 115, 565, 59, 484, 243, 683, 40, 98, 367},     // client 1034 x 711
    {922, 659, 362, 126, 587, 79, 506, 296, 783, 43, 125, 373},    // client 1194 x 811
    {1648, 928, 420, 137, 609, 90, 564, 538, 1052, 43, 246, 373},  // client 1920 x 1080
    {922, 619, 340, 115, 565, 82, 484, 296, 743, 43, 125, 367},
    {922, 764, 420, 137, 609, 76, 564, 296, 888, 43, 125, 373},
    {922, 480, 340, 115, 565, 82, 484, 296, 629, 43, 125, 367},  // lower cards held at 145
    {762, 629, 345, 117, 569, 59, 489, 243, 753, 40, 98, 372},   // client 1034 x 781
    {762, 630, 346, 118, 571, 58, 490, 243, 754, 40, 98, 373},   // client 1034 x 782
};

// The parts of the page that depend on the time and the settings, while Derived holds those that
// depend on the size. fillRight is the right edge of the progress fill in page coordinates, not a
// width.
struct Texts {
  std::wstring digits, ampm, date, utc, day, formatLabel;
  int fillRight;
  bool alwaysOnTop;
};

std::vector<wt::DrawOp> MainCardBeforeClock(const Derived& d) {
  return {Panel({245, 125, d.W + 245, d.mainHeight + 125}, ColorCard, ColorBorder, 20),
          Label(L"PRECISION LOCAL CLOCK", {273, 146, d.W + 223, 172}, 13, 700, ColorAccentBright,
                TextLeft)};
}

// The order of this list is part of the check, because drawings are compared by position in the
// log. A new element on the page must be put here at the place where it is painted.
std::vector<wt::DrawOp> AfterClock(const Derived& d, const Texts& t) {
  const int tl = d.textLeft, mh = d.mainHeight, ct = d.cardTop, cw = d.cardWidth;
  std::vector<wt::DrawOp> ops = {
      Label(t.digits, {tl, 235, d.W + 220, 335}, d.timeSize, 700, ColorTextPrimary, TextLeft)};
  // In 24-hour mode the label is not drawn at all, so the list is one shorter and later drawings
  // move up by one.
  if (!t.ampm.empty()) {
    ops.push_back(
        Label(t.ampm, {tl + 5, 328, d.W + 215, 357}, 19, 700, ColorAccentBright, TextLeft));
  }
  ops.push_back(
      Label(t.date, {tl, d.dateTop, d.W + 220, d.dateTop + 36}, 20, 400, ColorTextMuted, TextLeft));
  // This button has the selected look in both formats; only its text changes. The button beside it
  // follows the alwaysOnTop flag.
  Append(ops, Button(t.formatLabel, {tl, mh + 63, tl + 154, mh + 102}, true));
  Append(ops, Button(L"ALWAYS ON TOP", {tl + 166, mh + 63, tl + 346, mh + 102}, t.alwaysOnTop));
  // The three card backgrounds come first and their contents after them, so the painter may not
  // finish one card before starting the next.
  for (int i = 0; i < 3; ++i) {
    int left = 245 + i * (cw + 16);
    ops.push_back(Panel({left, ct, left + cw, d.cardBottom}, ColorCard, ColorBorder, 18));
  }
  Append(ops, {
                  Label(L"UNIVERSAL TIME", {265, ct + 17, cw + 230, ct + 43}, 13, 700,
                        ColorAccentBright, TextLeft),
                  Label(t.utc, {264, ct + 55, cw + 230, ct + 110}, d.utcSize, 700, ColorTextPrimary,
                        TextLeft),
                  Label(L"UTC  /  GLOBAL REFERENCE", {265, ct + 115, cw + 235, ct + 141}, 12, 400,
                        ColorTextMuted, TextLeft),
                  Label(L"YEAR PROGRESS", {cw + 281, ct + 17, 2 * cw + 246, ct + 43}, 13, 700,
                        ColorAccentBright, TextLeft),
                  Label(t.day, {cw + 281, ct + 55, 2 * cw + 241, ct + 110}, 39, 700,
                        ColorTextPrimary, TextLeft),
                  Panel({cw + 281, ct + 121, 2 * cw + 241, ct + 130}, ColorBorder, ColorBorder, 7),
                  Panel({cw + 281, ct + 121, t.fillRight, ct + 130}, ColorAccent, ColorAccent, 7),
                  Label(L"TIME TOOLS", {2 * cw + 297, ct + 17, 3 * cw + 262, ct + 43}, 13, 700,
                        ColorAccentBright, TextLeft),
              });
  // The two small buttons and the 10 pixel gap between them span the same width as the wide button
  // below. For cardWidth 296 that is 125 + 10 + 125 = 260, from 887 to 1147.
  Append(ops, Button(L"STOPWATCH", {2 * cw + 295, ct + 57, 2 * cw + 295 + d.toolWidth, ct + 101},
                     false));
  Append(ops,
         Button(L"TIMER",
                {2 * cw + 305 + d.toolWidth, ct + 57, 2 * cw + 305 + 2 * d.toolWidth, ct + 101},
                false));
  Append(ops,
         Button(L"OPEN WORLD CLOCKS", {2 * cw + 295, ct + 112, 3 * cw + 259, ct + 151}, false));
  return ops;
}

// The from argument skips regions registered before the page: 0 when PaintPage is called directly,
// 6 when the window has added the sidebar entries first.
void ExpectRegions(const std::vector<HitRegion>& regions, size_t from, const Derived& d) {
  const int tl = d.textLeft, mh = d.mainHeight, ct = d.cardTop, cw = d.cardWidth;
  struct Expected {
    RECT rect;
    Action action;
    int argument;
  } expected[] = {
      {{tl, mh + 63, tl + 154, mh + 102}, Action::ToggleClockFormat, 0},
      {{tl + 166, mh + 63, tl + 346, mh + 102}, Action::ToggleAlwaysOnTop, 0},
      {{2 * cw + 295, ct + 57, 2 * cw + 295 + d.toolWidth, ct + 101}, Action::SelectPage, 2},
      {{2 * cw + 305 + d.toolWidth, ct + 57, 2 * cw + 305 + 2 * d.toolWidth, ct + 101},
       Action::SelectPage,
       3},
      {{2 * cw + 295, ct + 112, 3 * cw + 259, ct + 151}, Action::SelectPage, 1},
  };
  // The exact count also rules out extra regions. A failure here leaves only this helper, so the
  // calling test goes on to its next size.
  ASSERT_EQ(regions.size(), from + 5);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(SameRect(regions[from + i].rect, expected[i].rect)) << "region " << i;
    EXPECT_EQ(regions[from + i].action, static_cast<int32_t>(expected[i].action)) << i;
    EXPECT_EQ(regions[from + i].argument, expected[i].argument) << i;
  }
}

// The analog clock's 70 drawings sit between the heading and the digits.
constexpr size_t ClockOps = 70;

// Checks the log in three pieces: the card and heading at from, the clock's rim at from + 2, and
// the rest after the clock's block. Of the clock only the rim is compared; its other drawings are
// merely counted.
void ExpectDashboard(const std::vector<wt::DrawOp>& log, size_t from, const Derived& d,
                     const Texts& t) {
  ExpectOpsAt(log, from, MainCardBeforeClock(d));
  ASSERT_GT(log.size(), from + 2);
  // The clock: centred at (R + 285, R + 180), its outer rim first.
  ExpectOpsAt(log, from + 2,
              {Disc(d.clockRadius + 285, d.clockRadius + 180, d.clockRadius + 9, ColorBorder)});
  std::vector<wt::DrawOp> rest = AfterClock(d, t);
  ExpectOpsAt(log, from + 2 + ClockOps, rest);
  // A nonzero from means the log came from a window paint, which ends with one extra drawing, the
  // copy to the screen.
  EXPECT_EQ(log.size(), from + 2 + ClockOps + rest.size() + (from > 0 ? 1 : 0));
}

class DashboardTest : public AppTest {};

// Wednesday 15 July 2026, 10:20:30 UTC, local zone UTC (the fixture's clock).
const Texts JulyMorning = {
    L"10:20:30", L"AM", L"Wednesday, July 15, 2026", L"10:20:30", L"DAY 196", L"12-HOUR", 0, false};

// Multiplies before dividing, so that only the final result loses its fraction. On a 296 wide
// card, day 196 of 365 gives 256 * 196 / 365 = 137, and the fill ends at 296 + 281 + 137 = 714.
int FillRight(const Derived& d, int day, int daysInYear) {
  return d.cardWidth + 281 + ((d.cardWidth - 40) * day) / daysInYear;
}

TEST_F(DashboardTest, LayoutAtEveryContentSize) {
  for (const Derived& d : Sizes) {
    SCOPED_TRACE(std::to_string(d.W) + " x " + std::to_string(d.H));
    // PaintPage is called here without the frame, which is what empties the list on a normal
    // paint. Without this line the regions of the previous size would still be counted.
    gRender.hitRegions.clear();
    // Big enough for the content plus the space around it, since the page draws at window
    // coordinates and not from 0, 0.
    Canvas canvas(d.W + 272, d.H + 152);
    wt::StartDrawLog();
    PaintPage(canvas.dc, Page::Dashboard, d.W, d.H);
    std::vector<wt::DrawOp> log = wt::TakeDrawLog();
    Texts t = JulyMorning;
    t.fillRight = FillRight(d, 196, 365);
    ExpectDashboard(log, 0, d, t);
    ExpectRegions(gRender.hitRegions, 0, d);
  }
}

// The same expectations reached through a real repaint, which also checks that the window takes
// 272 and 152 off the client size: 1034 x 711 must give the 762 x 559 row.
TEST_F(DashboardTest, LayoutThroughTheWindowAtClientSizes) {
  struct Case {
    int w, h;
    const Derived& d;
  } cases[] = {{1034, 711, Sizes[0]},
               {1194, 811, Sizes[1]},
               {1920, 1080, Sizes[2]},
               {1034, 781, Sizes[6]},
               {1034, 782, Sizes[7]}};
  HWND window = OpenMainWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::vector<wt::DrawOp> log = RepaintAtSize(window, c.w, c.h);
    Texts t = JulyMorning;
    t.fillRight = FillRight(c.d, 196, 365);
    // The frame draws 23 elements before the page.
    ExpectDashboard(log, 23, c.d, t);
    ExpectRegions(gRender.hitRegions, 6, c.d);
  }
}

// The rows cover both ends of the 12-hour rule: hour 0 reads 12 AM and hour 12 reads 12 PM. Single
// digit hours keep their leading zero in both formats.
TEST_F(DashboardTest, DigitsAndMeridiemFollowTheClockFormat) {
  struct Case {
    int h, m, s;
    bool use24Hour;
    const wchar_t* digits;
    const wchar_t* ampm;  // empty: no label drawn
  } cases[] = {
      {0, 5, 9, false, L"12:05:09", L"AM"},  {12, 0, 0, false, L"12:00:00", L"PM"},
      {13, 7, 0, false, L"01:07:00", L"PM"}, {11, 59, 59, false, L"11:59:59", L"AM"},
      {0, 5, 9, true, L"00:05:09", L""},     {13, 7, 0, true, L"13:07:00", L""},
  };
  const Derived& d = Sizes[1];
  for (const Case& c : cases) {
    // The digits are plain ASCII, so copying the eight wide characters one by one into a narrow
    // string is enough for the trace.
    SCOPED_TRACE(std::string(c.digits, c.digits + 8) + (c.use24Hour ? " 24h" : " 12h"));
    wt::SetFakeUtc(wt::UtcMs(2026, 7, 15, c.h, c.m, c.s));
    gApp.use24Hour = c.use24Hour;
    gRender.hitRegions.clear();
    Canvas canvas(1194, 811);
    wt::StartDrawLog();
    PaintPage(canvas.dc, Page::Dashboard, d.W, d.H);
    std::vector<wt::DrawOp> log = wt::TakeDrawLog();
    Texts t = JulyMorning;
    t.digits = c.digits;
    t.ampm = c.ampm;
    wchar_t utc[16];
    // The local zone is UTC in this test, so the same hour gives both the digits and the universal
    // time. This one stays in 24-hour form in every row.
    swprintf(utc, 16, L"%02d:%02d:%02d", c.h, c.m, c.s);
    t.utc = utc;
    t.formatLabel = c.use24Hour ? L"24-HOUR" : L"12-HOUR";
    t.fillRight = FillRight(d, 196, 365);
    ExpectDashboard(log, 0, d, t);
  }
}

// The zone puts local time on the next day, so this also checks which clock each text uses. The
// date, the day number 197 and the progress fill follow the local day; only the universal time
// stays on the 15th.
TEST_F(DashboardTest, UniversalTimeIsAlwaysTwentyFourHour) {
  // Tokyo is UTC+9 all year: local 00:04:05 on the 16th while UTC is 15:04:05 on the 15th.
  wt::SetFakeLocalZone("Asia/Tokyo");
  wt::SetFakeUtc(wt::UtcMs(2026, 7, 15, 15, 4, 5));
  const Derived& d = Sizes[1];
  for (bool use24Hour : {false, true}) {
    SCOPED_TRACE(use24Hour ? "24h" : "12h");
    gApp.use24Hour = use24Hour;
    gRender.hitRegions.clear();
    Canvas canvas(1194, 811);
    wt::StartDrawLog();
    PaintPage(canvas.dc, Page::Dashboard, d.W, d.H);
    std::vector<wt::DrawOp> log = wt::TakeDrawLog();
    Texts t = {use24Hour ? L"00:04:05" : L"12:04:05",
               use24Hour ? L"" : L"AM",
               L"Thursday, July 16, 2026",
               L"15:04:05",
               L"DAY 197",
               use24Hour ? L"24-HOUR" : L"12-HOUR",
               FillRight(d, 197, 365),
               false};
    ExpectDashboard(log, 0, d, t);
  }
}

TEST_F(DashboardTest, AlwaysOnTopButtonShowsTheFlag) {
  const Derived& d = Sizes[1];
  // Set directly in the state, so this covers only how the flag is drawn, not the click that
  // changes it.
  gApp.alwaysOnTop = true;
  Canvas canvas(1194, 811);
  wt::StartDrawLog();
  PaintPage(canvas.dc, Page::Dashboard, d.W, d.H);
  std::vector<wt::DrawOp> log = wt::TakeDrawLog();
  Texts t = JulyMorning;
  t.formatLabel = L"12-HOUR";
  t.alwaysOnTop = true;
  t.fillRight = FillRight(d, 196, 365);
  ExpectDashboard(log, 0, d, t);
}

// fillRight is written out for each row and not taken from FillRight, so these rows check the
// arithmetic on their own. A fill of no width is still expected as a drawing, with its right edge
// equal to its left. March 1 is day 61 of 366 or day 60 of 365, and both cut down to 42 pixels.
TEST_F(DashboardTest, YearProgressCountsTheCurrentDay) {
  struct Case {
    int year, month, day;
    const Derived& d;
    const wchar_t* dayText;
    int fillRight;
    const wchar_t* date;
  } cases[] = {
      // (498 * 1) / 365 = 1 pixel on a wide card.
      {2026, 1, 1, Sizes[2], L"DAY 001", 538 + 281 + 1, L"Thursday, January 1, 2026"},
      // (256 * 1) / 365 = 0: nothing filled yet.
      {2026, 1, 1, Sizes[1], L"DAY 001", 296 + 281, L"Thursday, January 1, 2026"},
      // The last day of a leap year fills the whole track.
      {2024, 12, 31, Sizes[1], L"DAY 366", 2 * 296 + 241, L"Tuesday, December 31, 2024"},
      {2024, 3, 1, Sizes[1], L"DAY 061", 296 + 281 + 42, L"Friday, March 1, 2024"},
      {2026, 3, 1, Sizes[1], L"DAY 060", 296 + 281 + 42, L"Sunday, March 1, 2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dayText, c.dayText + 7) + " of " + std::to_string(c.year));
    wt::SetFakeUtc(wt::UtcMs(c.year, c.month, c.day, 10, 20, 30));
    gRender.hitRegions.clear();
    Canvas canvas(c.d.W + 272, c.d.H + 152);
    wt::StartDrawLog();
    PaintPage(canvas.dc, Page::Dashboard, c.d.W, c.d.H);
    std::vector<wt::DrawOp> log = wt::TakeDrawLog();
    Texts t = {L"10:20:30", L"AM", c.date, L"10:20:30", c.dayText, L"12-HOUR", c.fillRight, false};
    ExpectDashboard(log, 0, c.d, t);
  }
}

TEST_F(DashboardTest, ShortcutsSwitchPages) {
  struct Case {
    int argument;
    Page page;
  } cases[] = {{2, Page::Stopwatch}, {3, Page::Countdown}, {1, Page::WorldClocks}};
  HWND window = OpenMainWindow();
  for (const Case& c : cases) {
    // Assigning the page does not repaint, so the window is invalidated and run until idle. Only
    // then do the hit regions belong to the dashboard again after the previous click led away from
    // it.
    gApp.currentPage = Page::Dashboard;
    InvalidateRect(window, nullptr, FALSE);
    wt::RunUntilIdle();
    const HitRegion* shortcut = nullptr;
    // Starts after the six sidebar entries. They use the same action and the same page numbers, so
    // an earlier start could pick one of them and prove nothing about the shortcuts.
    for (size_t i = 6; i < gRender.hitRegions.size(); ++i) {
      if (gRender.hitRegions[i].action == static_cast<int32_t>(Action::SelectPage) &&
          gRender.hitRegions[i].argument == c.argument) {
        shortcut = &gRender.hitRegions[i];
      }
    }
    ASSERT_NE(shortcut, nullptr);
    // bottom - 1 is the last row inside the button, because a RECT does not include its bottom
    // edge. The region is used before the click is processed, as the repaint that follows refills
    // the list it points into.
    wt::InjectClick(window, shortcut->rect.left + 5, shortcut->rect.bottom - 1);
    wt::RunUntilIdle();
    EXPECT_EQ(gApp.currentPage, c.page);
  }
}

}  // namespace
