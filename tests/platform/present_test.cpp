// What reaches a window: the rows a paint changed, and bitmaps that start
// black even when the layer reuses their memory.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "gdi_test_canvas.h"

namespace {

using gdi_test::Image;
using gdi_test::Snapshot;

constexpr int Width = 400;    // window-sized enough to be reused
constexpr int Height = 300;

struct Bitmap {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, Width, Height);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  ~Bitmap() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
};

// A window's picture as a backend hands it to a paint.
struct WindowPicture {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  HDC dc = nullptr;
  WindowPicture() {
    w32::AttachPresentBand(surface);
    dc = w32::CreateSurfaceDc(surface);
  }
  ~WindowPicture() {
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
  const w32::PresentBand& Band() { return *w32::PresentBandOf(surface); }
  Image Read() { return Snapshot(dc, Width, Height); }
};

TEST(Present, ACopyOntoAWindowRecordsTheRowsThatDiffer) {
  struct Case {
    const char* name;
    std::vector<int> changedRows;
    int top, bottom;
  } cases[] = {
      {"nothing changed", {}, 0, 0},
      {"one row", {7}, 7, 8},
      {"two rows far apart", {3, 212}, 3, 213},
      {"the last row", {Height - 1}, Height - 1, Height},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap picture;
    picture.Fill({0, 0, Width, Height}, RGB(20, 30, 40));
    WindowPicture window;
    BitBlt(window.dc, 0, 0, Width, Height, picture.dc, 0, 0, SRCCOPY);   // the last frame
    w32::AttachPresentBand(window.surface);                               // a new paint
    for (int y : c.changedRows) picture.Fill({100, y, 101, y + 1}, RGB(250, 0, 0));
    BitBlt(window.dc, 0, 0, Width, Height, picture.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(window.Band().top, c.top);
    EXPECT_EQ(window.Band().bottom, c.bottom);
    EXPECT_EQ(window.Read().pixels, Snapshot(picture.dc, Width, Height).pixels)
        << "the window shows the whole new picture";
  }
}

TEST(Present, DrawingStraightOntoAWindowMarksAllOfIt) {
  WindowPicture window;
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  RECT corner{0, 0, 2, 2};
  FillRect(window.dc, &corner, brush);
  DeleteObject(brush);
  EXPECT_EQ(window.Band().top, 0);
  EXPECT_EQ(window.Band().bottom, Height);
}

TEST(Present, AReusedBitmapStartsBlack) {
  enum class FirstUse { FillPart, CopyOut, DrawLine };
  const FirstUse uses[] = {FirstUse::FillPart, FirstUse::CopyOut, FirstUse::DrawLine};
  for (FirstUse use : uses) {
    SCOPED_TRACE(static_cast<int>(use));
    { Bitmap old; old.Fill({0, 0, Width, Height}, RGB(255, 255, 255)); }   // its memory is kept
    Bitmap fresh;
    if (use == FirstUse::FillPart) fresh.Fill({0, 0, 10, 10}, RGB(255, 0, 0));
    if (use == FirstUse::DrawLine) {
      MoveToEx(fresh.dc, 0, 0, nullptr);
      LineTo(fresh.dc, 5, 0);
    }
    Image image = Snapshot(fresh.dc, Width, Height);
    EXPECT_EQ(image.At(Width - 1, Height - 1), RGB(0, 0, 0));
    EXPECT_EQ(image.At(Width / 2, Height / 2), RGB(0, 0, 0));
    if (use == FirstUse::FillPart) {
      EXPECT_EQ(image.At(5, 5), RGB(255, 0, 0));
    }
  }
}

TEST(Present, AWholeFillOfAReusedBitmapLeavesNoOldPixel) {
  { Bitmap old; old.Fill({0, 0, Width, Height}, RGB(255, 255, 255)); }
  Bitmap fresh;
  fresh.Fill({0, 0, Width, Height}, RGB(16, 19, 25));
  Image image = Snapshot(fresh.dc, Width, Height);
  for (COLORREF p : image.pixels) ASSERT_EQ(p, RGB(16, 19, 25));
}

}  // namespace
