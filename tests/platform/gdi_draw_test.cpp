// Drawing with Windows' pixel rules: excluded edges, crisp outlines, line ends,
// and block copies that stay inside both bitmaps.
#include <gtest/gtest.h>

#include <climits>

#include "tests/platform/gdi_test_canvas.h"

namespace {

using gdi_test::Box;
using gdi_test::Canvas;
using gdi_test::Image;
using gdi_test::PenAndBrush;

// Black doubles as "nothing drawn here": a Canvas made without a colour is expected to read black
// wherever no call has painted.
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

// Half-open like a Windows RECT: left and top belong to the box, right and bottom do not.
bool InBox(int x, int y, const RECT& r) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The rectangle {2, 3, 7, 9} must paint columns 2 to 6 and rows 3 to 8. Every pixel of the canvas
// is checked, so paint spilling outside fails as surely as a gap inside.
TEST(GdiFillRect, CoversLeftAndTopButNotRightAndBottom) {
  Canvas canvas(12, 12);
  HBRUSH red = CreateSolidBrush(Red);
  RECT r{2, 3, 7, 9};
  EXPECT_NE(FillRect(canvas.dc(), &r, red), 0);
  // The brush is gone before the pixels are read, so the fill has to have taken its colour
  // already.
  DeleteObject(red);
  Image image = canvas.Snap();
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      ASSERT_EQ(image.At(x, y), InBox(x, y, r) ? Red : Black) << x << "," << y;
    }
  }
}

TEST(GdiFillRect, IgnoresTheSelectedPenAndBrush) {
  Canvas canvas(10, 10);
  PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 3, Blue), CreateSolidBrush(Blue));
  HBRUSH red = CreateSolidBrush(Red);
  RECT r{2, 2, 8, 8};
  FillRect(canvas.dc(), &r, red);
  DeleteObject(red);
  Image image = canvas.Snap();
  EXPECT_EQ(image.At(2, 2), Red);
  EXPECT_EQ(image.At(5, 5), Red);
  // A 3-pixel pen centred on column 2 would reach column 1 and leave blue here.
  EXPECT_EQ(image.At(1, 5), Black) << "no outline";
}

TEST(GdiShapes, EmptyAndInvertedRectanglesDrawNothing) {
  // In order: no width, no height, left and right swapped, top and bottom swapped, both swapped.
  RECT cases[] = {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 5, 5, 9}, {5, 9, 9, 5}, {9, 9, 5, 5}};
  for (const RECT& r : cases) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
    // A fresh canvas for each case, so ink left by one cannot be blamed on the next.
    Canvas canvas(16, 16);
    PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 3, Red), CreateSolidBrush(Red));
    HBRUSH red = CreateSolidBrush(Red);
    FillRect(canvas.dc(), &r, red);
    DeleteObject(red);
    // Having nothing to draw still counts as success, so both shape calls must return TRUE.
    EXPECT_TRUE(RoundRect(canvas.dc(), r.left, r.top, r.right, r.bottom, 4, 4));
    EXPECT_TRUE(Ellipse(canvas.dc(), r.left, r.top, r.right, r.bottom));
    EXPECT_TRUE(canvas.Ink().Empty());
  }
}

TEST(GdiShapes, ARoundRectWithAOnePixelPenHasACrispOutline) {
  Canvas canvas(50, 40);
  PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 1, Red), CreateSolidBrush(Blue));
  ASSERT_TRUE(RoundRect(canvas.dc(), 10, 10, 40, 30, 8, 8));
  Image image = canvas.Snap();
  EXPECT_EQ(canvas.Ink().left, 10);
  EXPECT_EQ(canvas.Ink().top, 10);
  EXPECT_EQ(canvas.Ink().right, 40) << "right edge excluded";
  EXPECT_EQ(canvas.Ink().bottom, 30) << "bottom edge excluded";
  // Corner sizes are full diameters: 8 means a radius of 4, so the top edge is straight from about
  // x = 14 to 36. The loop keeps two pixels clear of the curves. The outline lies wholly inside
  // the box, on rows 10 and 29 (bottom - 1), with pure fill right beside it; an outline centred on
  // the box edge would blur across two rows.
  for (int x = 16; x < 34; ++x) {  // straight parts of top and bottom
    ASSERT_EQ(image.At(x, 10), Red) << x;
    ASSERT_EQ(image.At(x, 11), Blue) << x;
    ASSERT_EQ(image.At(x, 28), Blue) << x;
    ASSERT_EQ(image.At(x, 29), Red) << x;
  }
  for (int y = 16; y < 24; ++y) {  // straight parts of left and right
    ASSERT_EQ(image.At(10, y), Red) << y;
    ASSERT_EQ(image.At(11, y), Blue) << y;
    ASSERT_EQ(image.At(38, y), Blue) << y;
    ASSERT_EQ(image.At(39, y), Red) << y;
  }
  EXPECT_EQ(image.At(10, 10), Black) << "the corner is rounded off";
}

TEST(GdiShapes, AnEllipseWithANullPenHasNoOutline) {
  Canvas canvas(40, 40);
  PenAndBrush selected(canvas.dc(), CreatePen(PS_NULL, 0, Red), CreateSolidBrush(Blue));
  ASSERT_TRUE(Ellipse(canvas.dc(), 5, 5, 35, 35));
  Image image = canvas.Snap();
  // The pen was created red only so that a stray outline would show. Blue blended over black never
  // raises the red channel, even on the smoothed edge.
  for (COLORREF p : image.pixels) ASSERT_EQ(GetRValue(p), 0) << "no trace of the pen";
  EXPECT_EQ(image.At(20, 20), Blue);
  EXPECT_EQ(image.At(6, 20), Blue) << "a null pen leaves the whole box to the fill";
  EXPECT_EQ(image.At(5, 5), Black);
  Box ink = canvas.Ink();
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.right, 35);
  bool smooth = false;  // the curve is antialiased: some pixels are part blue
  for (COLORREF p : image.pixels) smooth |= GetBValue(p) > 0 && GetBValue(p) < 255;
  EXPECT_TRUE(smooth);
}

TEST(GdiShapes, ANullBrushFillsNothing) {
  Canvas canvas(30, 30);
  PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 1, Red),
                       HBRUSH(GetStockObject(NULL_BRUSH)));
  // Corner sizes of 0 give square corners, so this is a plain outlined rectangle.
  RoundRect(canvas.dc(), 5, 5, 25, 25, 0, 0);
  Image image = canvas.Snap();
  EXPECT_EQ(image.At(5, 15), Red);
  EXPECT_EQ(image.At(15, 15), Black);
}

// The start point is drawn and the end point is not, whichever way the line runs. From 2 to 12
// that is pixels 2 to 11; from 12 to 2 it is 12 down to 3. Lines joined end to start therefore
// paint each joint once.
TEST(GdiLines, AOnePixelLineLeavesItsEndPoint) {
  struct Case {
    POINT from, to, middle;
  } cases[] = {
      {{2, 5}, {12, 5}, {7, 5}},  // right
      {{12, 5}, {2, 5}, {7, 5}},  // left
      {{5, 2}, {5, 12}, {5, 7}},  // down
      {{5, 12}, {5, 2}, {5, 7}},  // up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
    Canvas canvas(16, 16);
    PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 1, Red), CreateSolidBrush(Blue));
    MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr);
    ASSERT_TRUE(LineTo(canvas.dc(), c.to.x, c.to.y));
    Image image = canvas.Snap();
    EXPECT_EQ(image.At(c.from.x, c.from.y), Red);
    EXPECT_EQ(image.At(c.middle.x, c.middle.y), Red);
    EXPECT_EQ(image.At(c.to.x, c.to.y), Black);
    // Ten pixels by one, in either orientation: a thicker or blurred line would give a larger
    // product.
    EXPECT_EQ(canvas.Ink().Width() * canvas.Ink().Height(), 10) << "one pixel wide";
    POINT now{};
    // MoveToEx hands back the position it replaces, which is how the test reads where LineTo left
    // it.
    MoveToEx(canvas.dc(), 0, 0, &now);
    EXPECT_EQ(now.x, c.to.x) << "LineTo moves the current position";
    EXPECT_EQ(now.y, c.to.y);
  }
}

// Unlike the one-pixel line, a wide one reaches beyond both end points. The 7-pixel pen covers
// rows 17 to 23 around row 20, and its caps have a radius of 3.5. Pixel (17, 20) is 3 from the
// start, inside the cap; (17, 17) is about 4.2 away, outside it. The thresholds 200 and 100 leave
// room for smoothing at the rim.
TEST(GdiLines, AWidePenHasRoundEnds) {
  Canvas canvas(80, 40);
  PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 7, Red), CreateSolidBrush(Blue));
  MoveToEx(canvas.dc(), 20, 20, nullptr);
  LineTo(canvas.dc(), 60, 20);
  Image image = canvas.Snap();
  EXPECT_EQ(image.At(40, 17), Red) << "seven pixels thick";
  EXPECT_EQ(image.At(40, 23), Red);
  EXPECT_EQ(image.At(40, 24), Black);
  EXPECT_GT(GetRValue(image.At(17, 20)), 200) << "the cap reaches half the width past the end";
  EXPECT_LT(GetRValue(image.At(17, 17)), 100) << "but not into the corner of a square";
  EXPECT_LT(GetRValue(image.At(63, 23)), 100);
}

TEST(GdiLines, ASlantedLineIsAntialiased) {
  Canvas canvas(30, 30);
  PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 1, Red), CreateSolidBrush(Blue));
  MoveToEx(canvas.dc(), 2, 3, nullptr);
  LineTo(canvas.dc(), 27, 14);
  bool partial = false;
  for (COLORREF p : canvas.Snap().pixels) partial |= GetRValue(p) > 0 && GetRValue(p) < 255;
  EXPECT_TRUE(partial);
}

TEST(GdiShapes, HugeAndNegativeCoordinatesAreSafe) {
  Canvas canvas(20, 20);
  PenAndBrush selected(canvas.dc(), CreatePen(PS_SOLID, 5, Red), CreateSolidBrush(Blue));
  HBRUSH red = CreateSolidBrush(Red);
  // The width here is 2^32 - 1, which does not fit an int, so sizes must not be computed as a
  // plain int right - left.
  RECT everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  EXPECT_NE(FillRect(canvas.dc(), &everything, red), 0);
  Image image = canvas.Snap();
  EXPECT_EQ(image.At(0, 0), Red);
  EXPECT_EQ(image.At(19, 19), Red);
  DeleteObject(red);
  // These extreme shapes and lines have no expected picture; the calls only have to come back.
  RoundRect(canvas.dc(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN);
  Ellipse(canvas.dc(), INT_MIN, 0, INT_MAX, 10);
  RoundRect(canvas.dc(), -5, -5, 30, 30, -10, -10);
  MoveToEx(canvas.dc(), INT_MIN, INT_MIN, nullptr);
  LineTo(canvas.dc(), INT_MAX, INT_MAX);
  // Long, but 100000 is a coordinate a line may have, so this one must really appear.
  MoveToEx(canvas.dc(), -100000, 5, nullptr);
  LineTo(canvas.dc(), 100000, 5);
  EXPECT_EQ(canvas.Snap().At(10, 5), Red) << "a long line through the bitmap is drawn";
  HPEN hugePen = CreatePen(PS_SOLID, INT_MAX, Blue);
  HGDIOBJ old = SelectObject(canvas.dc(), hugePen);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 10, 10);
  // The pen has to be out of the DC before it is deleted.
  SelectObject(canvas.dc(), old);
  DeleteObject(hugePen);
}

// ---- BitBlt ---------------------------------------------------------------------------
// A source whose every pixel is distinct, so a copy shows where each came from.
COLORREF Pattern(int x, int y) { return RGB(x * 8, y * 8, 100); }

TEST(GdiBitBlt, CopiesTheOverlapOfBothBitmapsOnly) {
  struct Case {
    int x, y, width, height, sx, sy;
  } cases[] = {
      {0, 0, 20, 20, 0, 0},      // whole
      {5, 3, 6, 4, 2, 1},        // inner block
      {-4, -2, 10, 10, 0, 0},    // destination off the top-left
      {0, 0, 10, 10, -3, -5},    // source off the top-left
      {15, 15, 100, 100, 0, 0},  // past the bottom-right
      {0, 0, INT_MAX, INT_MAX, 0, 0},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 0},
      {3, 3, -5, 5, 0, 0},  // negative sizes copy nothing
      {3, 3, 5, INT_MIN, 0, 0},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0},
  };
  Canvas source(20, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      // The largest channel value is 19 * 8 = 152, so nothing wraps and no two pixels share a
      // colour.
      HBRUSH b = CreateSolidBrush(Pattern(x, y));
      RECT r{x, y, x + 1, y + 1};
      FillRect(source.dc(), &r, b);
      DeleteObject(b);
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height
                                    << " from " << c.sx << "," << c.sy);
    // The pattern's blue is always 100, so RGB(1, 1, 1) can only mean a pixel the copy left alone.
    Canvas dest(20, 20, RGB(1, 1, 1));
    // A copy with no overlap, or with a negative size, still returns TRUE.
    EXPECT_TRUE(BitBlt(dest.dc(), c.x, c.y, c.width, c.height, source.dc(), c.sx, c.sy, SRCCOPY));
    Image image = dest.Snap();
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        // Worked out in 64 bits because x - INT_MIN overflows an int. With the destination at (-4,
        // -2) and size 10 by 10, pixel (0, 0) comes from (4, 2), and only columns 0 to 5 and rows
        // 0 to 7 are written. With the source at (-3, -5), the first pixel written is (3, 5), from
        // (0, 0).
        int64_t fromX = int64_t{x} - c.x + c.sx, fromY = int64_t{y} - c.y + c.sy;
        bool copied = x - int64_t{c.x} < c.width && y - int64_t{c.y} < c.height && x >= c.x &&
                      y >= c.y && fromX >= 0 && fromX < 20 && fromY >= 0 && fromY < 20;
        COLORREF want = copied ? Pattern(int(fromX), int(fromY)) : RGB(1, 1, 1);
        ASSERT_EQ(image.At(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST(GdiBitBlt, ACopyWithinOneBitmapMovesTheBlockIntact) {
  Canvas canvas(20, 20);
  for (int y = 0; y < 20; ++y) {
    HBRUSH b = CreateSolidBrush(RGB(0, y * 10, 0));
    RECT r{0, y, 20, y + 1};
    FillRect(canvas.dc(), &r, b);
    DeleteObject(b);
  }
  // Rows 0 to 9 land on rows 2 to 11. Copying in place from the top down would overwrite row 2
  // before it was read, and row 0's colour would then repeat in rows 4, 6 and so on.
  BitBlt(canvas.dc(), 0, 2, 20, 10, canvas.dc(), 0, 0, SRCCOPY);  // overlapping, downwards
  Image image = canvas.Snap();
  for (int y = 2; y < 12; ++y) EXPECT_EQ(image.At(4, y), RGB(0, (y - 2) * 10, 0)) << y;
}

// ---- Draw log --------------------------------------------------------------------------
TEST(GdiDrawLog, RecordsEachPrimitiveWithItsColoursAndSizes) {
  Canvas canvas(40, 40);
  HDC dc = canvas.dc();
  win32_testing::StartDrawLog();
  {
    PenAndBrush selected(dc, CreatePen(PS_SOLID, 3, Red), CreateSolidBrush(Blue));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT r{1, 2, 3, 4};
    FillRect(dc, &r, green);
    DeleteObject(green);
    RoundRect(dc, 5, 6, 30, 31, 12, 10);
    Ellipse(dc, 1, 1, 9, 9);
    MoveToEx(dc, 2, 3, nullptr);
    LineTo(dc, 20, 30);
  }
  BitBlt(dc, 1, 2, 10, 20, dc, 0, 0, SRCCOPY);
  std::vector<win32_testing::DrawOp> log = win32_testing::TakeDrawLog();
  win32_testing::StopDrawLog();
  // Five drawing calls, five entries: MoveToEx leaves none. The check is an ASSERT because the
  // lines below index into the log.
  ASSERT_EQ(log.size(), 5u);
  using K = win32_testing::DrawKind;
  EXPECT_EQ(log[0].kind, K::Fill);
  EXPECT_EQ(log[0].fill, RGB(0, 255, 0));
  EXPECT_FALSE(log[0].outlined);
  EXPECT_EQ(log[0].rect.right, 3);
  EXPECT_EQ(log[1].kind, K::RoundRect);
  // Corner sizes are logged as the caller passed them, not halved to radii.
  EXPECT_EQ(log[1].cornerWidth, 12);
  EXPECT_EQ(log[1].cornerHeight, 10);
  EXPECT_EQ(log[1].fill, Blue);
  EXPECT_EQ(log[1].pen, Red);
  EXPECT_EQ(log[1].penWidth, 3);
  EXPECT_EQ(log[1].rect.bottom, 31);
  EXPECT_EQ(log[2].kind, K::Ellipse);
  EXPECT_EQ(log[3].kind, K::Line);
  // For a line, the rectangle holds its two ends: left is the start's x, bottom the end's y.
  EXPECT_EQ(log[3].rect.left, 2);
  EXPECT_EQ(log[3].rect.bottom, 30);
  EXPECT_EQ(log[4].kind, K::Blit);
  // The logged rectangle is the destination: 1 + 10 = 11 and 2 + 20 = 22.
  EXPECT_EQ(log[4].rect.right, 11);
  EXPECT_EQ(log[4].rect.bottom, 22);
  for (const auto& op : log) EXPECT_EQ(op.dc, dc);
}

}  // namespace

// ---- Any cairo surface -----------------------------------------------------------------
// A window's surface need not be an image; the same calls must draw the same
// picture there (up to antialiasing).
void DrawSampler(HDC dc) {
  HBRUSH red = CreateSolidBrush(Red);
  RECT r{4, 4, 30, 20};
  FillRect(dc, &r, red);
  DeleteObject(red);
  PenAndBrush selected(dc, CreatePen(PS_SOLID, 1, RGB(0, 255, 0)), CreateSolidBrush(Blue));
  RoundRect(dc, 35, 5, 90, 45, 12, 12);
  Ellipse(dc, 10, 30, 30, 50);
  MoveToEx(dc, 5, 55, nullptr);
  LineTo(dc, 90, 58);
  // Without this, the text would paint a background block over the shapes behind it.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT text{0, 40, 100, 60};
  DrawTextW(dc, L"Hg 12", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

TEST(GdiSurfaces, ARecordingSurfaceGetsTheSamePicture) {
  Canvas direct(100, 60);
  DrawSampler(direct.dc());
  cairo_rectangle_t extents{0, 0, 100, 60};
  // A recording surface stores drawing operations and has no pixels of its own, so BitBlt has to
  // replay it to copy from it.
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
  HDC dc = w32::CreateSurfaceDc(recording);
  ASSERT_NE(dc, nullptr);
  DrawSampler(dc);
  Canvas copy(100, 60);
  // The copy is made while the source exists but read after its DC and surface are destroyed, so
  // it must not lean on either.
  BitBlt(copy.dc(), 0, 0, 100, 60, dc, 0, 0, SRCCOPY);
  w32::DestroySurfaceDc(dc);
  cairo_surface_destroy(recording);
  Image a = direct.Snap(), b = copy.Snap();
  int far = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    // The largest difference over the three colour channels. 255 against 150 gives 105 and counts
    // as far; smaller differences, up to 96, pass as antialiasing.
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      d = std::max(
          d, std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)));
    }
    far += d > 96 ? 1 : 0;
  }
  EXPECT_LT(far, 30) << "of 6000 pixels";
  // These two points lie well inside flat fills, where smoothing plays no part, so the colour must
  // match exactly.
  EXPECT_EQ(b.At(10, 10), Red);
  EXPECT_EQ(b.At(60, 25), Blue);
}
