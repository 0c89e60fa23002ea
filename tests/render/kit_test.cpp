// The drawing kit through the draw log: fonts, labels, buttons, circles and
// what the primitives leave selected in the device context.
#include <functional>

#include "support/app_harness.h"

namespace {

using namespace harness;

class KitTest : public AppTest {};

// Sizes below nine are raised to nine before the cache is searched, so the entry is stored under 9
// and not under the size asked for. Asking for 5 and for 8 therefore leads to the same font.
TEST_F(KitTest, SmallLabelsUseTheNinePixelFontAndCacheIt) {
  struct Case {
    int asked, drawn;
  } cases[] = {{5, 9}, {8, 9}, {9, 9}, {10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Each pass expects exactly one cached font, so the one from the pass before has to go first.
    ClearFontCache();
    Canvas canvas(200, 100);
    wt::StartDrawLog();
    DrawLabel(canvas.dc, L"tiny", {0, 0, 100, 20}, c.asked, 600, ColorTextMuted, TextLeft);
    std::vector<wt::DrawOp> log = wt::TakeDrawLog();
    ExpectOpsAt(log, 0, {Label(L"tiny", {0, 0, 100, 20}, c.drawn, 600, ColorTextMuted, TextLeft)});
    ASSERT_EQ(gRender.fonts.size(), 1u);
    EXPECT_EQ(gRender.fonts[0].size, c.drawn);
    EXPECT_EQ(gRender.fonts[0].weight, 600);
  }
}

// Colour and alignment are not part of a font, so the first two labels share one. The same size
// with another weight needs a second.
TEST_F(KitTest, FontsAreSharedPerSizeAndWeight) {
  Canvas canvas(200, 100);
  DrawLabel(canvas.dc, L"one", {0, 0, 100, 20}, 14, 400, ColorTextPrimary, TextLeft);
  DrawLabel(canvas.dc, L"two", {0, 20, 100, 40}, 14, 400, ColorTextMuted, TextCentered);
  ASSERT_EQ(gRender.fonts.size(), 1u);
  HFONT shared = gRender.fonts[0].font;
  // Asking directly for the same size and weight must return the cached handle, not create another
  // font.
  EXPECT_EQ(GetFont(14, 400), shared);

  DrawLabel(canvas.dc, L"bold", {0, 40, 100, 60}, 14, 700, ColorTextPrimary, TextLeft);
  ASSERT_EQ(gRender.fonts.size(), 2u);
  EXPECT_EQ(gRender.fonts[1].size, 14);
  EXPECT_EQ(gRender.fonts[1].weight, 700);
  EXPECT_NE(gRender.fonts[1].font, shared);
  EXPECT_EQ(wt::LiveGdiObjects(), 2 + 2);  // two fonts, plus the canvas's DC and bitmap
}

// By default Windows text drawing takes an ampersand as a prefix: it would hide the character and
// underline the D. DT_NOPREFIX turns that off, so the flag is checked as well as the text.
TEST_F(KitTest, AmpersandIsDrawnLiterally) {
  Canvas canvas(200, 100);
  wt::StartDrawLog();
  DrawLabel(canvas.dc, L"R&D", {0, 0, 100, 20}, 12, 400, ColorTextPrimary, TextLeft);
  std::vector<wt::DrawOp> log = wt::TakeDrawLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, L"R&D");
  EXPECT_TRUE(log[0].format & DT_NOPREFIX);
}

// Each look changes three colours together, including the label: dark text on the accent, light
// text on the panel. The panel must come before the label, or it would cover the text.
TEST_F(KitTest, ButtonLooksAndRegionAfterDrawing) {
  struct Case {
    bool selected;
    COLORREF fill, outline, label;
  } cases[] = {
      {true, ColorAccent, ColorAccent, ColorAppBackground},
      {false, ColorPanel, ColorBorder, ColorTextPrimary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected ? "selected" : "plain");
    // The button appends its region, and each pass expects to find just one at index 0.
    gRender.hitRegions.clear();
    Canvas canvas(300, 100);
    RECT rect = {10, 20, 160, 59};
    wt::StartDrawLog();
    // The 7 has no meaning for this action. It shows that the argument reaches the region
    // unchanged.
    DrawButton(canvas.dc, rect, L"START", Action::StopwatchStartPause, 7, c.selected);
    std::vector<wt::DrawOp> log = wt::TakeDrawLog();
    ExpectOpsAt(log, 0,
                {Panel(rect, c.fill, c.outline, 12),
                 Label(L"START", rect, 14, 600, c.label, TextCentered)});
    ASSERT_EQ(gRender.hitRegions.size(), 1u);
    EXPECT_TRUE(SameRect(gRender.hitRegions[0].rect, rect));
    EXPECT_EQ(gRender.hitRegions[0].action, static_cast<int32_t>(Action::StopwatchStartPause));
    EXPECT_EQ(gRender.hitRegions[0].argument, 7);
  }
}

// The first region covers the whole canvas, and the button lies inside it. The overlap must
// neither replace the earlier region nor change the order.
TEST_F(KitTest, ButtonRegionIsAppendedAfterWhatIsAlreadyRegistered) {
  Canvas canvas(300, 100);
  RegisterRegion({0, 0, 300, 100}, Action::SelectPage, 4);
  DrawButton(canvas.dc, {10, 10, 50, 30}, L"A", Action::AlarmAdd, 0, false);
  ASSERT_EQ(gRender.hitRegions.size(), 2u);
  EXPECT_EQ(gRender.hitRegions[0].action, static_cast<int32_t>(Action::SelectPage));
  EXPECT_EQ(gRender.hitRegions[1].action, static_cast<int32_t>(Action::AlarmAdd));
}

TEST_F(KitTest, CircleCoversItsBoxWithoutOutline) {
  Canvas canvas(200, 200);
  wt::StartDrawLog();
  FillCircle(canvas.dc, 100, 90, 25, ColorAccentBright);
  std::vector<wt::DrawOp> log = wt::TakeDrawLog();
  ExpectOpsAt(log, 0, {Disc(100, 90, 25, ColorAccentBright)});
  // Compared on its own because a pen outline is a separate property from the fill colour and the
  // box.
  EXPECT_FALSE(log[0].outlined);
}

// The test selects its own pen, brush and font, runs one primitive, then puts the old objects
// back. SelectObject returns what was selected until then, so getting the test's own handles back
// proves that the primitive restored them.
TEST_F(KitTest, PrimitivesLeaveTheDeviceContextAsTheyFoundIt) {
  using Draw = std::function<void(HDC)>;
  // Wrapping each primitive in a function of the device context alone lets calls with different
  // arguments go through the same checks.
  struct Case {
    const char* name;
    Draw draw;
  } cases[] = {
      {"FillRoundPanel",
       [](HDC dc) {
         FillRoundPanel(dc, {1, 1, 50, 50}, ColorCard, ColorBorder, 9);
       }},
      {"DrawLabel",
       [](HDC dc) {
         DrawLabel(dc, L"x", {1, 1, 50, 50}, 12, 400, ColorTextMuted, TextLeft);
       }},
      {"FillCircle", [](HDC dc) { FillCircle(dc, 25, 25, 10, ColorAccent); }},
      {"DrawButton",
       [](HDC dc) {
         DrawButton(dc, {1, 1, 50, 50}, L"B", Action::AlarmAdd, 0, true);
       }},
      {"FillSolid",
       [](HDC dc) {
         FillSolid(dc, {1, 1, 50, 50}, ColorSidebar);
       }},
      {"DrawRule", [](HDC dc) { DrawRule(dc, 1, 1, 50, 1, ColorBorder); }},
      {"DrawLine", [](HDC dc) { DrawLine(dc, 1, 1, 50, 40, 3, ColorAccentBright); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(100, 100);
    // Objects made here, not the defaults, so that a primitive which ends by selecting a stock pen
    // or brush is noticed.
    HPEN pen = CreatePen(PS_SOLID, 1, 0x123456);
    HBRUSH brush = CreateSolidBrush(0x654321);
    HFONT font =
        CreateFontW(-11, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
    HGDIOBJ oldFont = SelectObject(canvas.dc, font);
    // Counted after the three objects above exist and while the font cache is empty, so any
    // increase comes from the call under test.
    int before = wt::LiveGdiObjects();

    c.draw(canvas.dc);

    // These calls also take the test's objects out of the device context, which GDI requires
    // before they may be deleted.
    EXPECT_EQ(SelectObject(canvas.dc, oldPen), pen);
    EXPECT_EQ(SelectObject(canvas.dc, oldBrush), brush);
    EXPECT_EQ(SelectObject(canvas.dc, oldFont), font);
    // Only the fonts the call cached outlive it.
    EXPECT_EQ(wt::LiveGdiObjects(), before + static_cast<int>(gRender.fonts.size()));
    EXPECT_EQ(KitObjectsAlive(), 0);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    // Needed for the next pass: a font left in the cache would be counted both in its starting
    // number and in fonts.size(), and the sum would be one too high.
    ClearFontCache();
  }
}

}  // namespace
