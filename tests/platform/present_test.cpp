// What reaches a window: a copy of a recorded bitmap replays and presents
// only what changed, the result is the picture a full replay gives, and
// bitmaps start black.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gdi_test_canvas.h"
#include "support/random_scene.h"

namespace {

using gdi_test::Image;
using gdi_test::Snapshot;

constexpr int Width = 400;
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

// A window's picture as a paint gets it: a surface kept between paints and
// the record of how it was drawn.
struct WindowPicture {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  std::shared_ptr<w32::RetainedPicture> picture = w32::NewRetainedPicture();
  HDC dc = w32::CreateSurfaceDc(surface, picture.get());
  ~WindowPicture() {
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
  std::vector<RECT> TakeDamage() {
    std::vector<RECT> damage = w32::Damage(picture.get());
    w32::ClearDamage(picture.get());
    return damage;
  }
  Image Read() { return Snapshot(dc, Width, Height); }
};

int64_t Area(const std::vector<RECT>& rects) {
  int64_t area = 0;
  for (const RECT& r : rects) area += int64_t{r.right - r.left} * (r.bottom - r.top);
  return area;
}

bool Covers(const std::vector<RECT>& rects, int x, int y) {
  for (const RECT& r : rects) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

TEST(Present, ACopyOntoAWindowPresentsOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::vector<RECT> changes;
    size_t rects;     // rectangles presented
    int64_t maxArea;  // pixels presented at most
  } cases[] = {
      {"nothing changed", {}, 0, 0},
      {"one pixel", {{100, 7, 101, 8}}, 1, 1},
      {"two boxes far apart", {{3, 3, 13, 13}, {380, 280, 390, 290}}, 2, 200},
      {"two boxes side by side are one", {{3, 3, 13, 13}, {14, 3, 24, 13}}, 1, 21 * 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowPicture window;
    {
      Bitmap last;
      last.Fill({0, 0, Width, Height}, RGB(20, 30, 40));
      BitBlt(window.dc, 0, 0, Width, Height, last.dc, 0, 0, SRCCOPY);
    }
    EXPECT_EQ(Area(window.TakeDamage()), int64_t{Width} * Height) << "the first copy is whole";
    Bitmap next;
    next.Fill({0, 0, Width, Height}, RGB(20, 30, 40));
    for (const RECT& r : c.changes) next.Fill(r, RGB(250, 0, 0));
    BitBlt(window.dc, 0, 0, Width, Height, next.dc, 0, 0, SRCCOPY);
    const std::vector<RECT> damage = window.TakeDamage();
    EXPECT_EQ(damage.size(), c.rects);
    EXPECT_LE(Area(damage), c.maxArea);
    for (const RECT& r : c.changes) EXPECT_TRUE(Covers(damage, r.left, r.top));
    EXPECT_EQ(window.Read().pixels, Snapshot(next.dc, Width, Height).pixels)
        << "the window shows the whole new picture";
  }
}

TEST(Present, DrawingStraightOntoAWindowPresentsItAndTheNextCopyIsWhole) {
  WindowPicture window;
  Bitmap picture;
  picture.Fill({0, 0, Width, Height}, RGB(20, 30, 40));
  BitBlt(window.dc, 0, 0, Width, Height, picture.dc, 0, 0, SRCCOPY);
  window.TakeDamage();
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  RECT corner{0, 0, 2, 2};
  FillRect(window.dc, &corner, brush);
  DeleteObject(brush);
  const std::vector<RECT> damage = window.TakeDamage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_TRUE(Covers(damage, 0, 0) && Covers(damage, 1, 1));
  BitBlt(window.dc, 0, 0, Width, Height, picture.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(Area(window.TakeDamage()), int64_t{Width} * Height)
      << "the window no longer shows what its record says";
  EXPECT_EQ(window.Read().At(0, 0), RGB(20, 30, 40));
}

TEST(Present, BitmapsStartBlack) {
  enum class FirstUse { FillPart, CopyOut, DrawLine };
  const FirstUse uses[] = {FirstUse::FillPart, FirstUse::CopyOut, FirstUse::DrawLine};
  for (FirstUse use : uses) {
    SCOPED_TRACE(static_cast<int>(use));
    {
      Bitmap old;
      old.Fill({0, 0, Width, Height}, RGB(255, 255, 255));
    }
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

TEST(Present, AReplayIsTheBitmapsPictureWhateverTheWindowHeldBefore) {
  // A paint's first fill covers the whole picture and sets every pixel
  // itself; one that covers less leaves the rest black, as a fresh bitmap is.
  const RECT fills[] = {{0, 0, Width, Height}, {-5, -5, Width + 5, Height + 5}, {0, 0, Width, 20}};
  for (const RECT& first : fills) {
    SCOPED_TRACE(first.bottom);
    Bitmap bitmap;
    bitmap.Fill(first, RGB(20, 30, 40));
    random_scene::Draw(
        bitmap.dc, {1, {30, 10, 200, 90}, 1, RGB(200, 0, 0), RGB(0, 200, 0), 20, 400, L"", 0, 0});
    WindowPicture window;
    cairo_t* cr = cairo_create(window.surface);  // what the window showed before
    cairo_set_source_rgb(cr, 1, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    BitBlt(window.dc, 0, 0, Width, Height, bitmap.dc, 0, 0, SRCCOPY);
    const Image shown = window.Read();
    // The bitmap's own pixels, drawn on a fresh surface entry by entry.
    BitBlt(bitmap.dc, 0, 0, 1, 1, bitmap.dc, 1, 1, SRCCOPY);
    Image own = Snapshot(bitmap.dc, Width, Height);
    own.pixels[0] = shown.pixels[0];  // the one pixel the self-copy changed
    EXPECT_EQ(shown.pixels, own.pixels);
    EXPECT_EQ(shown.At(Width / 2, Height - 1),
              first.bottom >= Height ? RGB(20, 30, 40) : RGB(0, 0, 0));
  }
}

// ---- Equivalence: a window kept up to date by partial replays shows what a
// full replay of the same bitmap shows, pixel for pixel. ----------------------------------

using random_scene::Draw;
using random_scene::Shape;

// Boxes up to 160 wide, lines rising 60, pens up to 9, fonts up to 60, and
// now and then a figure or line far larger than the picture.
constexpr random_scene::Limits kLimits{Width, Height, 160, 9, 60, true};

Shape RandomShape(std::mt19937& rng) { return random_scene::RandomShape(rng, kLimits); }

// Compared with a cold full replay: no layout or glyph mask kept from an
// earlier frame, so a mask made from its neighbour must be the one a whole
// rasterisation makes.
TEST(Present, PartialReplaysAgreeWithAFullReplayThroughManyChanges) {
  std::mt19937 rng(20261218);
  std::vector<Shape> scene;
  for (int i = 0; i < 40; ++i) scene.push_back(RandomShape(rng));
  WindowPicture window;
  int64_t presented = 0;
  const int frames = 300;
  win32_testing::StartReplayCheck();
  for (int frame = 0; frame < frames; ++frame) {
    random_scene::Edit(scene, rng, kLimits);
    Bitmap picture;
    for (const Shape& s : scene) Draw(picture.dc, s);
    BitBlt(window.dc, 0, 0, Width, Height, picture.dc, 0, 0, SRCCOPY);
    presented += Area(window.TakeDamage());
  }
  const win32_testing::ReplayCheck check = win32_testing::ReplayCheckResult();
  win32_testing::StopReplayCheck();
  EXPECT_EQ(check.frames, uint64_t(frames));
  EXPECT_EQ(check.mismatches, 0u) << check.first;
  EXPECT_LT(presented, int64_t{frames} * Width * Height) << "partial replays happened";
}

}  // namespace
