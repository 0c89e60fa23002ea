// A window drawn at a desktop scale: the recorded drawing is replayed with
// every logical pixel as scale device pixels, shapes on whole pixels come
// out as the scale-1 picture enlarged, curves and text are drawn at the
// larger size rather than stretched, and partial replays still agree with a
// full one.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "random_scene.h"

namespace {

using gdi_test::Box;
using gdi_test::Image;

constexpr int Width = 200;
constexpr int Height = 150;

// A window's picture at a scale: device pixels, logical coordinates.
struct ScaledWindow {
  explicit ScaledWindow(int scale)
      : scale(scale),
        surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width * scale, Height * scale)),
        picture(w32::NewRetainedPicture()),
        dc(w32::CreateSurfaceDc(surface, picture.get(), scale)) {}
  ~ScaledWindow() {
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
  Image Read() const {
    cairo_surface_flush(surface);
    Image image{Width * scale, Height * scale, {}};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
      for (int x = 0; x < image.width; ++x) {
        const uint32_t p = row[x];
        image.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
      }
    }
    return image;
  }
  std::vector<RECT> TakeDamage() {
    std::vector<RECT> damage = w32::Damage(picture.get());
    w32::ClearDamage(picture.get());
    return damage;
  }
  int scale;
  cairo_surface_t* surface;
  std::shared_ptr<w32::RetainedPicture> picture;
  HDC dc;
};

using Drawing = std::function<void(HDC)>;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What a drawing looks like on a window of that scale, copied from a bitmap
// as the app's paints do.
Image Shown(const Drawing& draw, int scale) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory);
  ScaledWindow window(scale);
  BitBlt(window.dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return window.Read();
}

Image Enlarged(const Image& image, int scale) {
  Image out{image.width * scale, image.height * scale, {}};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(image.At(x / scale, y / scale));
  }
  return out;
}

void Fill(HDC dc, RECT r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void WithPenAndBrush(HDC dc, int width, COLORREF pen, COLORREF fill, const Drawing& draw) {
  HPEN p = CreatePen(PS_SOLID, width, pen);
  HBRUSH b = CreateSolidBrush(fill);
  HGDIOBJ oldPen = SelectObject(dc, p), oldBrush = SelectObject(dc, b);
  draw(dc);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(p);
  DeleteObject(b);
}

void Line(HDC dc, int width, POINT from, POINT to) {
  WithPenAndBrush(dc, width, RGB(250, 240, 10), RGB(0, 0, 0), [&](HDC d) {
    MoveToEx(d, from.x, from.y, nullptr);
    LineTo(d, to.x, to.y);
  });
}

void Text(HDC dc, const wchar_t* text, int em, RECT r, UINT format) {
  HFONT font = CreateFontW(-em, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Segoe UI");
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text, -1, &r, format);
  SelectObject(dc, old);
  DeleteObject(font);
}

TEST(Scale, ShapesOnWholePixelsAreTheScaleOnePictureEnlarged) {
  struct Case {
    const char* name;
    Drawing draw;
  } cases[] = {
      {"fills, clipped at the edges",
       [](HDC dc) {
         Fill(dc, {-5, -5, 40, 30}, RGB(200, 10, 10));
         Fill(dc, {150, 100, 260, 200}, RGB(10, 200, 10));
       }},
      {"a square with a 1-pixel outline",
       [](HDC dc) {
         WithPenAndBrush(dc, 1, RGB(0, 120, 215), RGB(225, 225, 225),
                         [](HDC d) { RoundRect(d, 10, 20, 90, 60, 0, 0); });
       }},
      {"1-pixel lines along rows and columns, both ways",
       [](HDC dc) {
         Line(dc, 1, {10, 10}, {120, 10});
         Line(dc, 1, {120, 30}, {10, 30});
         Line(dc, 1, {50, 40}, {50, 140});
         Line(dc, 1, {70, 140}, {70, 40});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image one = Shown(c.draw, 1);
    for (int scale : {2, 3}) {
      SCOPED_TRACE(scale);
      EXPECT_EQ(Shown(c.draw, scale).pixels, Enlarged(one, scale).pixels);
    }
  }
}

TEST(Scale, CurvesAndTextAreDrawnAtTheLargerSizeNotStretched) {
  struct Case {
    const char* name;
    Drawing draw;
  } cases[] = {
      {"an outlined circle",
       [](HDC dc) {
         WithPenAndBrush(dc, 1, RGB(255, 255, 255), RGB(90, 90, 90),
                         [](HDC d) { Ellipse(d, 20, 20, 101, 101); });
       }},
      {"a wide slanted line",
       [](HDC dc) {
         Line(dc, 3, {20, 130}, {170, 20});
       }},
      {"text",
       [](HDC dc) {
         Text(dc, L"12:34 Hg", 20, {10, 10, 190, 60}, DT_SINGLELINE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image one = Shown(c.draw, 1);
    const Image two = Shown(c.draw, 2);
    const Box small = gdi_test::InkBox(one, RGB(0, 0, 0));
    const Box large = gdi_test::InkBox(two, RGB(0, 0, 0));
    ASSERT_FALSE(small.Empty());
    // Where the ink is: twice as far and twice as large, give or take the
    // antialiasing and hinting at either size.
    EXPECT_NEAR(large.left, 2 * small.left, 3);
    EXPECT_NEAR(large.top, 2 * small.top, 3);
    EXPECT_NEAR(large.Width(), 2 * small.Width(), 4);
    EXPECT_NEAR(large.Height(), 2 * small.Height(), 4);
    EXPECT_NE(two.pixels, Enlarged(one, 2).pixels) << "drawn anew, not a stretched bitmap";
  }
}

TEST(Scale, TheDamageAndDirectDrawingAreInDevicePixels) {
  ScaledWindow window(2);
  const Drawing background = [](HDC dc) { Fill(dc, {0, 0, Width, Height}, RGB(20, 30, 40)); };
  HDC memory = CreateCompatibleDC(nullptr);
  auto copy = [&](const Drawing& draw) {
    HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    BitBlt(window.dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  };
  copy(background);
  std::vector<RECT> damage = window.TakeDamage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_TRUE(SameRect(damage[0], RECT{0, 0, 2 * Width, 2 * Height}));
  copy([&](HDC dc) {
    background(dc);
    Fill(dc, {100, 7, 101, 8}, RGB(250, 0, 0));
  });
  damage = window.TakeDamage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_TRUE(SameRect(damage[0], RECT{200, 14, 202, 16}));
  EXPECT_EQ(window.Read().At(201, 15), RGB(250, 0, 0));
  EXPECT_EQ(window.Read().At(202, 15), RGB(20, 30, 40));

  // Drawn straight onto the window (as a message box draws): the same
  // pixels as the same drawing copied from a bitmap.
  const Drawing box = [](HDC dc) {
    Fill(dc, {0, 0, Width, Height}, RGB(255, 255, 255));
    WithPenAndBrush(dc, 1, RGB(0, 120, 215), RGB(225, 225, 225),
                    [](HDC d) { RoundRect(d, 100, 110, 188, 136, 4, 4); });
    Text(dc, L"OK", 15, {100, 110, 188, 136}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  };
  ScaledWindow direct(2);
  box(direct.dc);
  EXPECT_EQ(direct.Read().pixels, Shown(box, 2).pixels);
  damage = direct.TakeDamage();
  RECT all{INT32_MAX, INT32_MAX, 0, 0};
  for (const RECT& r : damage) {
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  EXPECT_TRUE(SameRect(all, RECT{0, 0, 2 * Width, 2 * Height}));
  DeleteDC(memory);
}

// ---- Whole scales draw as they always have -----------------------------------------------
// A hash of the pixels of seeded scenes of fills, figures and lines (no text:
// those pixels depend on the fonts installed), copied from a bitmap and
// drawn straight onto the window, at each whole scale. The hashes are what
// the layer drew before fractional scales existed; a change to the replay's
// mapping must leave them as they are.
uint64_t Fnv(uint64_t h, const Image& image) {
  for (COLORREF p : image.pixels) h = (h ^ p) * 1099511628211ull;
  return h;
}

uint64_t ShapesHash(int scale) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t seed = 0; seed < 6; ++seed) {
    std::mt19937 rng(seed);
    std::vector<random_scene::Shape> scene;
    const random_scene::Limits limits{Width, Height, seed < 3 ? 60 : 160, seed % 2 ? 9 : 3, 20};
    for (int i = 0; i < 40; ++i) {
      random_scene::Shape shape = random_scene::RandomShape(rng, limits);
      shape.kind %= 4;
      scene.push_back(shape);
    }
    const Drawing draw = [&](HDC dc) {
      for (const random_scene::Shape& s : scene) random_scene::Draw(dc, s);
    };
    h = Fnv(h, Shown(draw, scale));
    ScaledWindow direct(scale);
    draw(direct.dc);
    h = Fnv(h, direct.Read());
  }
  return h;
}

TEST(Scale, WholeScalesDrawShapesAsTheyAlwaysHave) {
  const struct {
    int scale;
    uint64_t hash;
  } cases[] = {{1, 15645266659819443603ull},
               {2, 3814510869974211939ull},
               {3, 14382598891766311727ull},
               {4, 14117170954215086175ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(ShapesHash(c.scale), c.hash);
  }
}

// ---- Partial replays at a scale -----------------------------------------------------------
using random_scene::Draw;
using random_scene::Shape;

// Boxes up to 90 wide, lines rising 33, pens up to 5, fonts up to 40.
constexpr random_scene::Limits kLimits{Width, Height, 90, 5, 40};

Shape RandomShape(std::mt19937& rng) { return random_scene::RandomShape(rng, kLimits); }

TEST(Scale, PartialReplaysAgreeWithAFullReplayThroughManyChanges) {
  for (int scale : {2, 3}) {
    SCOPED_TRACE(scale);
    std::mt19937 rng(20260716 + scale);
    std::vector<Shape> scene;
    for (int i = 0; i < 30; ++i) scene.push_back(RandomShape(rng));
    ScaledWindow window(scale);
    win32_testing::StartReplayCheck();
    const int frames = 120;
    for (int frame = 0; frame < frames; ++frame) {
      random_scene::Edit(scene, rng, kLimits);
      HDC memory = CreateCompatibleDC(nullptr);
      HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
      HGDIOBJ old = SelectObject(memory, bitmap);
      for (const Shape& s : scene) Draw(memory, s);
      BitBlt(window.dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
    }
    const win32_testing::ReplayCheck check = win32_testing::ReplayCheckResult();
    win32_testing::StopReplayCheck();
    EXPECT_EQ(check.frames, uint64_t(frames));
    EXPECT_GT(check.partial, uint64_t(frames / 2));
    EXPECT_EQ(check.mismatches, 0u) << check.first;
  }
}

}  // namespace
