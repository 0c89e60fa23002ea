// GDI objects and DCs: selection, lifetime, and handles that must be refused.
#include <gtest/gtest.h>

#include <climits>

#include "tests/platform/gdi_test_canvas.h"

namespace {

using gdi_test::Canvas;
using win32_testing::LiveGdiObjects;

// For each slot the loop puts our object in, selects it a second time, then puts the old one back.
// That last step leaves nothing of ours in the DC.
TEST(GdiSelect, ReturnsTheObjectItReplacesInEachSlot) {
  int before = LiveGdiObjects();
  HDC dc = CreateCompatibleDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(4, 5, 6));
  HFONT font =
      CreateFontW(-14, 0, 0, 0, 600, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
  struct Case {
    HGDIOBJ object;
    HGDIOBJ fresh;  // what a new memory DC holds in that slot (nullptr: don't know)
  } cases[] = {
      {brush, GetStockObject(WHITE_BRUSH)},
      {pen, GetStockObject(BLACK_PEN)},
      {font, GetStockObject(SYSTEM_FONT)},
      {bitmap, nullptr},
  };
  for (const Case& c : cases) {
    HGDIOBJ first = SelectObject(dc, c.object);
    ASSERT_NE(first, nullptr);
    if (c.fresh) {
      EXPECT_EQ(first, c.fresh);
    }
    EXPECT_EQ(SelectObject(dc, c.object), c.object) << "selecting again returns itself";
    EXPECT_EQ(SelectObject(dc, first), c.object) << "putting the old one back returns ours";
  }
  // The DC can go first because the loop has already put its own brush, pen, font and bitmap back.
  // Deleting the four objects then brings the live count down to where it began.
  ASSERT_TRUE(DeleteDC(dc));
  for (HGDIOBJ o : {HGDIOBJ(brush), HGDIOBJ(pen), HGDIOBJ(font), HGDIOBJ(bitmap)}) {
    EXPECT_TRUE(DeleteObject(o));
  }
  EXPECT_EQ(LiveGdiObjects(), before);
}

// While a holds the bitmap, both b and DeleteObject are refused. The test then frees it in two
// ways: by selecting something else into a, and by deleting b.
TEST(GdiSelect, ABitmapLivesInOneMemoryDcAtATime) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(a);
  HBITMAP bitmap = CreateCompatibleBitmap(a, 4, 4);
  HGDIOBJ oldA = SelectObject(a, bitmap);
  ASSERT_NE(oldA, nullptr);
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
  // Putting a's old bitmap back is what frees ours. Without it the next selection into b would be
  // refused, as the first one was.
  SelectObject(a, oldA);
  // The bitmap that b held before is not saved, so b cannot be restored by a selection. That is
  // why b has to be deleted before the bitmap is.
  EXPECT_NE(SelectObject(b, bitmap), nullptr);
  DeleteDC(b);  // deleting the DC lets go of its bitmap
  EXPECT_TRUE(DeleteObject(bitmap));
  DeleteDC(a);
}

TEST(GdiSelect, ADcDrawsOnTheBitmapSelectedLast) {
  Canvas canvas(6, 6, RGB(0, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP first = CreateCompatibleBitmap(dc, 6, 6);
  HBITMAP second = CreateCompatibleBitmap(dc, 6, 6);
  HGDIOBJ original = SelectObject(dc, first);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 6, 6};
  FillRect(dc, &all, red);
  EXPECT_EQ(SelectObject(dc, second), first);
  EXPECT_EQ(gdi_test::Snapshot(dc, 6, 6).At(3, 3), RGB(0, 0, 0)) << "a new bitmap starts black";
  // The pixels belong to the bitmap and not to the DC, so the red filled in earlier must show
  // again once the first bitmap is back.
  SelectObject(dc, first);
  EXPECT_EQ(gdi_test::Snapshot(dc, 6, 6).At(3, 3), RGB(255, 0, 0));
  // Both bitmaps must be out of the DC before they are deleted, since a selected one is refused.
  SelectObject(dc, original);
  DeleteObject(red);
  DeleteObject(first);
  DeleteObject(second);
  DeleteDC(dc);
}

TEST(GdiLifetime, StockObjectsAreNeverDeletedNorCounted) {
  int before = LiveGdiObjects();
  for (int id : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT,
                 DEFAULT_GUI_FONT}) {
    HGDIOBJ stock = GetStockObject(id);
    ASSERT_NE(stock, nullptr) << id;
    // Deleting a stock object reports success yet changes nothing: the next lookup must give the
    // same handle, and the live count must not move.
    EXPECT_TRUE(DeleteObject(stock)) << id;
    EXPECT_EQ(GetStockObject(id), stock) << id;
  }
  EXPECT_EQ(LiveGdiObjects(), before);
  // The canvas is made after the count is compared, because its DC and bitmap would add to it. It
  // starts black, so a white pixel proves that the fill worked.
  Canvas canvas(4, 4);
  RECT all{0, 0, 4, 4};
  EXPECT_TRUE(FillRect(canvas.dc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(canvas.Snap().At(1, 1), RGB(255, 255, 255)) << "still usable after DeleteObject";
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetStockObject(1000), nullptr);
}

TEST(GdiLifetime, CountsEveryKindAndReturnsToWhereItStarted) {
  int before = LiveGdiObjects();
  HDC dc = CreateCompatibleDC(nullptr);
  // A PS_NULL pen made by CreatePen counts as an object of its own, unlike the stock NULL_PEN.
  HGDIOBJ made[] = {CreateSolidBrush(0), CreatePen(PS_SOLID, 1, 0), CreatePen(PS_NULL, 0, 0),
                    CreateFontW(-9, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Segoe UI"),
                    CreateCompatibleBitmap(dc, 2, 2)};
  // The DC counts as one and the array holds five, so the total must be before + 6.
  EXPECT_EQ(LiveGdiObjects(), before + 1 + int(std::size(made)));
  for (HGDIOBJ o : made) EXPECT_TRUE(DeleteObject(o));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(GdiLifetime, ASelectedObjectIsNotDeletedUnderTheDc) {
  Canvas canvas(4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ old = SelectObject(canvas.dc(), brush);
  // Taken once the canvas and the brush exist. The canvas outlives the last check, so deleting the
  // brush must lower the count by exactly one.
  int live = LiveGdiObjects();
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(LiveGdiObjects(), live);
  // RoundRect takes its brush from the DC and not as an argument, so it shows that the refused
  // deletion left the selected brush working.
  EXPECT_TRUE(RoundRect(canvas.dc(), 0, 0, 4, 4, 0, 0)) << "the DC still draws with it";
  SelectObject(canvas.dc(), old);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(LiveGdiObjects(), live - 1);
}

TEST(GdiHandles, DeletedAndReusedHandlesStayDead) {
  HBRUSH first = CreateSolidBrush(RGB(1, 1, 1));
  ASSERT_TRUE(DeleteObject(first));
  HBRUSH second = CreateSolidBrush(RGB(2, 2, 2));  // may take the same slot
  // Even in a reused slot the new handle must have another value. If the two were equal, deleting
  // the first again would destroy the second.
  EXPECT_NE(first, second);
  EXPECT_FALSE(DeleteObject(first));
  Canvas canvas(2, 2);
  RECT all{0, 0, 2, 2};
  EXPECT_EQ(FillRect(canvas.dc(), &all, first), 0);
  EXPECT_EQ(SelectObject(canvas.dc(), first), nullptr);
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_FALSE(DeleteObject(second)) << "twice";
}

TEST(GdiHandles, BadHandlesFailLikeWindows) {
  Canvas canvas(4, 4);
  HDC dc = canvas.dc();
  HBRUSH brush = CreateSolidBrush(0);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HDC deadDc = CreateCompatibleDC(nullptr);
  DeleteDC(deadDc);
  HBRUSH deadBrush = CreateSolidBrush(0);
  DeleteObject(deadBrush);
  // A live handle of the wrong kind, so checking that a handle exists is not enough; its type has
  // to be checked too.
  HDC notDc = reinterpret_cast<HDC>(brush);
  HGDIOBJ forged = reinterpret_cast<HGDIOBJ>(uintptr_t{0x12345678});
  RECT r{0, 0, 2, 2};
  POINT p{};
  WCHAR text[] = L"x";
  // Four ways to be no DC: null, deleted, a live brush, and a made-up number. The calls below
  // report failure differently, as 0, FALSE, a null handle or an invalid colour.
  for (HDC bad : {HDC(nullptr), deadDc, notDc, HDC(forged)}) {
    SCOPED_TRACE(testing::Message() << "dc " << bad);
    EXPECT_EQ(FillRect(bad, &r, brush), 0);
    EXPECT_FALSE(RoundRect(bad, 0, 0, 2, 2, 1, 1));
    EXPECT_FALSE(Ellipse(bad, 0, 0, 2, 2));
    EXPECT_FALSE(MoveToEx(bad, 1, 1, &p));
    EXPECT_FALSE(LineTo(bad, 1, 1));
    EXPECT_EQ(DrawTextW(bad, text, -1, &r, DT_SINGLELINE), 0);
    EXPECT_EQ(SelectObject(bad, brush), nullptr);
    EXPECT_EQ(SetBkMode(bad, TRANSPARENT), 0);
    // Zero cannot signal failure here because it is black, a valid previous colour. The all-ones
    // value is CLR_INVALID.
    EXPECT_EQ(SetTextColor(bad, 0), COLORREF(0xFFFFFFFF));
    // BitBlt takes two DCs, so the bad one is tried first as the target and then as the source.
    EXPECT_FALSE(BitBlt(bad, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, bad, 0, 0, SRCCOPY));
    // For notDc this must also leave the brush alive, as later rounds and the checks after the
    // loop still use it.
    EXPECT_FALSE(DeleteDC(bad));
    EXPECT_EQ(CreateCompatibleBitmap(bad, 2, 2), nullptr);
  }
  // This stands outside the loop because null is a valid argument here: it asks for a DC
  // compatible with the screen.
  EXPECT_EQ(CreateCompatibleDC(deadDc), nullptr);
  // The last entry is the canvas's own live DC. DeleteObject must refuse it, since the checks
  // below and the canvas's destructor still need it.
  for (HGDIOBJ bad : {HGDIOBJ(nullptr), HGDIOBJ(deadBrush), forged, HGDIOBJ(dc)}) {
    SCOPED_TRACE(testing::Message() << "object " << bad);
    EXPECT_EQ(SelectObject(dc, bad), nullptr);
    EXPECT_FALSE(DeleteObject(bad));
  }
  EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(pen)), 0) << "a pen is no brush";
  EXPECT_EQ(FillRect(dc, nullptr, brush), 0);
  EXPECT_EQ(DrawTextW(dc, nullptr, -1, &r, 0), 0);
  EXPECT_EQ(DrawTextW(dc, text, -1, nullptr, 0), 0);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, dc, 0, 0, 0x00EE0086)) << "only SRCCOPY";
  // TRANSPARENT is 1 and OPAQUE is 2, so a returned 0 cannot be mistaken for a previous mode.
  EXPECT_EQ(SetBkMode(dc, 77), 0);
  EXPECT_EQ(CreatePen(99, 1, 0), nullptr);
  DeleteObject(brush);
  DeleteObject(pen);
}

TEST(GdiBitmaps, RefusesEmptyAndAbsurdSizes) {
  HDC dc = CreateCompatibleDC(nullptr);
  // Counted after the DC is made, so a bitmap left behind by a refused call would show up as a
  // difference.
  int before = LiveGdiObjects();
  struct Case {
    int width, height;
  } bad[] = {{0, 10},      {10, 0},      {-1, 10},         {10, -5},      {INT_MIN, INT_MIN},
             {INT_MAX, 1}, {1, INT_MAX}, {100000, 100000}, {16000, 16000}};
  // The sizes fail for different reasons. 100000 x 100000 is 10^10 pixels, more than 32 bits hold.
  // 16000 x 16000 at four bytes a pixel is 1,024,000,000 bytes, which still fits in an int, so an
  // overflow check alone would let it through.
  for (const Case& c : bad) {
    EXPECT_EQ(CreateCompatibleBitmap(dc, c.width, c.height), nullptr) << c.width << "x" << c.height;
  }
  EXPECT_EQ(LiveGdiObjects(), before);
  DeleteDC(dc);
}

TEST(GdiBitmaps, AMemoryDcGivesABitmapOfTheRequestedSize) {
  HDC dc = CreateCompatibleDC(nullptr);  // still holding its 1x1 default bitmap
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 30, 20);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // This reaches past the bitmap on all four sides, so the white area is bounded by the bitmap's
  // real size and not by the rectangle.
  RECT huge{-1000, -1000, 1000, 1000};
  FillRect(dc, &huge, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // The picture is two pixels larger each way than the bitmap. The last pixel inside is (29, 19);
  // column 30 and row 20 get nothing from the copy and keep the black of a new surface.
  gdi_test::Image image = gdi_test::Snapshot(dc, 32, 22);
  EXPECT_EQ(image.At(29, 19), RGB(255, 255, 255));
  EXPECT_EQ(image.At(30, 10), RGB(0, 0, 0)) << "nothing beyond the bitmap's width";
  EXPECT_EQ(image.At(10, 20), RGB(0, 0, 0)) << "nor beyond its height";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(GdiState, SetBkModeAndSetTextColorReturnThePreviousValues) {
  Canvas canvas(2, 2);
  HDC dc = canvas.dc();
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE) << "a new DC is opaque";
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetTextColor(dc, RGB(10, 20, 30)), RGB(0, 0, 0)) << "a new DC writes black";
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(10, 20, 30));
  // Starts at values the test does not expect, so reading 5 and 6 proves that MoveToEx wrote the
  // point. The call before it passes null, which must be accepted too.
  POINT previous{-1, -1};
  MoveToEx(dc, 5, 6, nullptr);
  EXPECT_TRUE(MoveToEx(dc, 7, 8, &previous));
  EXPECT_EQ(previous.x, 5);
  EXPECT_EQ(previous.y, 6);
}

}  // namespace
