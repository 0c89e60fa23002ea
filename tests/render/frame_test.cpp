// The frame and the sidebar: every element in drawing order, the navigation
// entries and their regions, for the start size and the minimum size.
#include "render/frame.h"

#include "support/app_harness.h"

namespace {

using namespace harness;

// Indexed by page number, as are the subtitles and the entry tops. The same index is the argument
// of the entry's SelectPage region, so the order must match the Page values.
const wchar_t* const Titles[] = {L"DASHBOARD", L"WORLD CLOCKS", L"STOPWATCH",
                                 L"COUNTDOWN", L"ALARMS",       L"CALENDAR"};
const wchar_t* const Subtitles[] = {L"Your time, beautifully presented",
                                    L"Nine cities. One moment in time",
                                    L"Precision timing with lap history",
                                    L"Focus sessions and countdowns",
                                    L"Simple daily reminders",
                                    L"Navigate dates and plan ahead"};
// Entries are 44 high with gaps of 13, which makes a step of 57.
const int EntryTops[] = {121, 178, 235, 292, 349, 406};

// The selected entry takes three drawings and the other five take one each, so the result has 8
// elements whichever page from 0 to 5 is chosen. Checks that index into the log after the
// navigation depend on that.
std::vector<wt::DrawOp> NavEntries(int page) {
  std::vector<wt::DrawOp> ops;
  for (int i = 0; i < 6; ++i) {
    int t = EntryTops[i];
    if (i == page) {
      ops.push_back(Panel({14, t, 201, t + 44}, ColorPanel, ColorBorder, 12));
      ops.push_back(Fill({14, t + 8, 18, t + 36}, ColorAccent));
      ops.push_back(Label(Titles[i], {30, t, 195, t + 44}, 13, 700, ColorTextPrimary, TextLeft));
    } else {
      ops.push_back(Label(Titles[i], {30, t, 195, t + 44}, 13, 600, ColorTextMuted, TextLeft));
    }
  }
  return ops;
}

// Everything PaintFrame draws before the page painter, for a client of w x h.
std::vector<wt::DrawOp> FrameBeforeContent(int w, int h, int page) {
  // These 8 drawings, the 8 for the navigation and the 7 after it make 23, the index at which the
  // dashboard tests expect the page to begin. Fills are opaque, so the order also matters on
  // screen: the sidebar covers the background, and the accent strip covers the sidebar.
  std::vector<wt::DrawOp> ops = {
      Fill({0, 0, w, h}, ColorAppBackground),
      Fill({0, 0, 215, h}, ColorSidebar),
      Fill({0, 0, 215, 5}, ColorAccent),
      Panel({25, 35, 67, 77}, ColorAccent, ColorAccent, 12),
      Label(L"M", {25, 34, 67, 77}, 24, 700, ColorAppBackground, TextCentered),
      Label(L"MARBELQUIST", {79, 35, 207, 56}, 15, 700, ColorTextPrimary, TextLeft),
      Label(L"CLOCK  /  v2.0", {79, 54, 207, 74}, 12, 600, ColorAccentBright, TextLeft),
      Line(20, 95, 195, 95, ColorBorder),
  };
  Append(ops, NavEntries(page));
  // The footer is measured up from the bottom edge and the heading's right side back from the
  // right edge. These are the only parts here, besides the background fills, that move with the
  // client size.
  Append(ops, {
                  Line(20, h - 117, 195, h - 117, ColorBorder),
                  Label(L"LOCAL  /  OFFLINE", {25, h - 103, 203, h - 75}, 11, 600, ColorStatusGreen,
                        TextLeft),
                  Label(L"NO ACCOUNT REQUIRED", {25, h - 78, 203, h - 54}, 10, 400, ColorTextMuted,
                        TextLeft),
                  Label(L"MARBELQUIST SOFTWARE", {25, h - 42, 203, h - 18}, 10, 600, ColorTextMuted,
                        TextLeft),
                  Label(Titles[page], {245, 25, w - 27, 67}, 30, 700, ColorTextPrimary, TextLeft),
                  Label(Subtitles[page], {245, 67, w - 27, 95}, 14, 400, ColorTextMuted, TextLeft),
                  Line(245, 105, w - 27, 105, ColorBorder),
              });
  return ops;
}

// Accepts more than six regions, since a page adds its own behind these. It does require the
// navigation entries to come first, which other tests use when they skip the first six.
void ExpectNavigationRegionsFirst() {
  ASSERT_GE(gRender.hitRegions.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const HitRegion& r = gRender.hitRegions[i];
    EXPECT_TRUE(SameRect(r.rect, {14, EntryTops[i], 201, EntryTops[i] + 44})) << "entry " << i;
    EXPECT_EQ(r.action, static_cast<int32_t>(Action::SelectPage));
    EXPECT_EQ(r.argument, i);
  }
}

class FrameTest : public AppTest {};

TEST_F(FrameTest, WindowPaintsMatchTheFrameAtStartAndMinimumSize) {
  struct Case {
    int w, h;
  } cases[] = {{1194, 811}, {1034, 711}};
  // One window is resized and repainted for both sizes, so the second pass also shows that nothing
  // is kept from the first layout.
  HWND window = OpenMainWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::vector<wt::DrawOp> log = RepaintAtSize(window, c.w, c.h);
    ExpectOpsAt(log, 0, FrameBeforeContent(c.w, c.h, 0));
    // Stops the test on an empty log, because back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    // Painting goes to an off-screen surface, so the last entry must be the copy to the window,
    // and it has to cover the whole client area.
    EXPECT_EQ(log.back().kind, wt::DrawKind::Blit);
    EXPECT_TRUE(SameRect(log.back().rect, {0, 0, c.w, c.h}));
    ExpectNavigationRegionsFirst();
  }
}

// Uses plain numbers for the minimum size instead of FrameBeforeContent, so a mistake in that
// helper's sums would show up here: 711 - 117 = 594 for the rule and 1034 - 27 = 1007 for the
// heading's right edge. The comparison starts after the 8 top drawings and the 8 for the
// navigation.
TEST_F(FrameTest, FooterFollowsTheBottomEdge) {
  Canvas canvas(1034, 711);
  wt::StartDrawLog();
  PaintAppFrame(canvas.dc, 1034, 711);
  std::vector<wt::DrawOp> log = wt::TakeDrawLog();
  // The minimum client height puts the footer rule at y 594 and the maker line at 669-693.
  ExpectOpsAt(
      log, 8 + 8,
      {Line(20, 594, 195, 594, ColorBorder),
       Label(L"LOCAL  /  OFFLINE", {25, 608, 203, 636}, 11, 600, ColorStatusGreen, TextLeft),
       Label(L"NO ACCOUNT REQUIRED", {25, 633, 203, 657}, 10, 400, ColorTextMuted, TextLeft),
       Label(L"MARBELQUIST SOFTWARE", {25, 669, 203, 693}, 10, 600, ColorTextMuted, TextLeft),
       Label(L"DASHBOARD", {245, 25, 1007, 67}, 30, 700, ColorTextPrimary, TextLeft)});
}

TEST_F(FrameTest, SelectedEntryHasPanelMarkerAndBoldLabelOnEveryPage) {
  for (int page = 0; page < 6; ++page) {
    SCOPED_TRACE(page);
    // The page is set without a click, and the paint that follows reads it. The cast relies on the
    // pages being numbered 0 to 5 in the order of Titles.
    gApp.currentPage = static_cast<Page>(page);
    Canvas canvas(1194, 811);
    wt::StartDrawLog();
    PaintAppFrame(canvas.dc, 1194, 811);
    std::vector<wt::DrawOp> log = wt::TakeDrawLog();
    ExpectOpsAt(log, 0, FrameBeforeContent(1194, 811, page));
    ExpectNavigationRegionsFirst();
  }
}

// A region is planted before the paint. If the list were not emptied first, it would sit at index
// 0 and the count would be seven.
TEST_F(FrameTest, EveryPaintStartsFromAnEmptyRegionList) {
  Canvas canvas(1194, 811);
  RegisterRegion({300, 300, 400, 400}, Action::AlarmAdd, 0);
  gApp.currentPage = Page::WorldClocks;  // registers no regions of its own
  PaintAppFrame(canvas.dc, 1194, 811);
  EXPECT_EQ(gRender.hitRegions.size(), 6u);
  ExpectNavigationRegionsFirst();
}

}  // namespace
