// A window drawn at a desktop scale: the recorded drawing is replayed with
// every logical pixel as scale device pixels, shapes on whole pixels come
// out as the scale-1 picture enlarged, curves and text are drawn at the
// larger size rather than stretched, and partial replays still agree with a
// full one.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "platform/linux/scale.h"
#include "support/random_scene.h"

namespace {

using gdi_test::Box;
using gdi_test::Image;

constexpr int Width = 200;
constexpr int Height = 150;

// A window's picture at a scale: device pixels, logical coordinates.
struct ScaledWindow {
  explicit ScaledWindow(double scale)
      : scale(scale),
        width(w32::DeviceLength(Width, scale)),
        height(w32::DeviceLength(Height, scale)),
        surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
        picture(w32::NewRetainedPicture()),
        dc(w32::CreateSurfaceDc(surface, picture.get(), scale)) {}
  ~ScaledWindow() {
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
  Image Read() const {
    cairo_surface_flush(surface);
    Image image{width, height, {}};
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
  double scale;
  int width, height;  // in device pixels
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
Image Shown(const Drawing& draw, double scale) {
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

// Each device pixel showing the logical pixel whose edges hold it.
Image Enlarged(const Image& image, double scale) {
  Image out{w32::DeviceLength(image.width, scale), w32::DeviceLength(image.height, scale), {}};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.pixels.push_back(image.At(w32::LogicalLength(x, scale), w32::LogicalLength(y, scale)));
    }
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
    const Box small = gdi_test::InkBox(one, RGB(0, 0, 0));
    ASSERT_FALSE(small.Empty());
    for (double scale : {2.0, 1.25, 1.5, 1.75}) {
      SCOPED_TRACE(scale);
      const Image two = Shown(c.draw, scale);
      const Box large = gdi_test::InkBox(two, RGB(0, 0, 0));
      // Where the ink is: scale times as far and as large, give or take the
      // antialiasing and hinting at either size.
      EXPECT_NEAR(large.left, scale * small.left, 3);
      EXPECT_NEAR(large.top, scale * small.top, 3);
      EXPECT_NEAR(large.Width(), scale * small.Width(), 4);
      EXPECT_NEAR(large.Height(), scale * small.Height(), 4);
      EXPECT_NE(two.pixels, Enlarged(one, scale).pixels) << "drawn anew, not a stretched bitmap";
    }
  }
}

// ---- Fractional scales ------------------------------------------------------------------
constexpr double kFractions[] = {1.25, 1.5, 1.75};

TEST(Scale, FillsAtAFractionalScaleMeetWhereTheyMeetInLogicalPixels) {
  // Fills that touch, overlap and tile, on the logical picture: every device
  // pixel shows the logical pixel whose rounded edges hold it, so nothing
  // that touches parts and nothing spills.
  std::mt19937 rng(125);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::pair<RECT, COLORREF>> fills;
  for (int x = 0; x < Width; x += 7) {  // a row of equal cells, alternating
    fills.push_back({{x, 0, x + 7, 20}, x % 14 ? RGB(200, 0, 0) : RGB(0, 0, 200)});
  }
  for (int i = 0; i < 60; ++i) {
    const int x = in(-10, Width), y = in(20, Height);
    fills.push_back({{x, y, x + in(1, 60), y + in(1, 40)}, RGB(in(1, 255), in(0, 255), 0)});
  }
  const Drawing draw = [&](HDC dc) {
    for (const auto& [r, c] : fills) Fill(dc, r, c);
  };
  const Image one = Shown(draw, 1);
  for (double scale : kFractions) {
    SCOPED_TRACE(scale);
    const Image shown = Shown(draw, scale);
    EXPECT_EQ(shown.pixels, Enlarged(one, scale).pixels);
    // The equal cells of the first row: widths round(7 s) down or up.
    std::vector<int> widths{1};
    for (int x = 1; x < shown.width; ++x) {
      if (shown.At(x, 0) == shown.At(x - 1, 0)) {
        ++widths.back();
      } else {
        widths.push_back(1);
      }
    }
    widths.pop_back();  // the last cell is cut off by the picture's edge
    const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
    EXPECT_LE(*widest - *narrowest, 1);
    EXPECT_NEAR(*narrowest, 7 * scale, 1);
  }
}

// The run of a colour through (x, y) along a column (down) or a row
// (across), and the colours just before and after it.
struct InkRun {
  int length = 0;
  COLORREF before = 0, after = 0;
};
InkRun RunThrough(const Image& image, int x, int y, bool down, COLORREF colour) {
  auto at = [&](int i) { return down ? image.At(x, i) : image.At(i, y); };
  int first = down ? y : x, last = first;
  if (at(first) != colour) return {};
  while (at(first - 1) == colour) --first;
  while (at(last + 1) == colour) ++last;
  return {last - first + 1, at(first - 1), at(last + 1)};
}

TEST(Scale, OnePixelRulesAndOutlinesAreTheSameWholeDeviceRowsEverywhere) {
  // Lines and outlines of a 1-pixel pen at every offset a scale's rounding
  // cycles through: each as many whole device rows as a 1-pixel pen is
  // wide there, with no half-covered row on either side.
  const COLORREF pen = RGB(250, 240, 10), fill = RGB(30, 60, 90), black = RGB(0, 0, 0);
  const struct {
    double scale;
    int rows;
  } cases[] = {{1.25, 1}, {1.5, 2}, {1.75, 2}, {2, 2}, {2.5, 3}};
  const Drawing draw = [&](HDC dc) {
    for (int k = 0; k < 8; ++k) {
      Line(dc, 1, {4, 4 + 5 * k}, {60, 4 + 5 * k});      // across, left to right
      Line(dc, 1, {60, 46 + 5 * k}, {4, 46 + 5 * k});    // right to left
      Line(dc, 1, {70 + 5 * k, 4}, {70 + 5 * k, 60});    // down
      Line(dc, 1, {70 + 5 * k, 140}, {70 + 5 * k, 90});  // up
      WithPenAndBrush(dc, 1, pen, fill, [&](HDC d) {
        RoundRect(d, 120 + k, 4 + 18 * k, 190 - k, 20 + 18 * k, 8, 8);
      });
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const Image shown = Shown(draw, c.scale);
    auto device = [&](int logical) { return w32::DeviceLength(logical, c.scale); };
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(k);
      const struct {
        const char* what;
        int x, y;
        bool down;
        COLORREF before, after;
      } probes[] = {
          {"a rule across", device(30), device(4 + 5 * k), true, black, black},
          {"a rule drawn leftwards", device(30), device(46 + 5 * k), true, black, black},
          {"a rule down", device(70 + 5 * k), device(30), false, black, black},
          {"a rule drawn upwards", device(70 + 5 * k), device(120), false, black, black},
          {"an outline's top", device(155), device(4 + 18 * k), true, black, fill},
          {"an outline's bottom", device(155), device(20 + 18 * k) - 1, true, fill, black},
          {"an outline's left", device(120 + k), device(12 + 18 * k), false, black, fill},
          {"an outline's right", device(190 - k) - 1, device(12 + 18 * k), false, fill, black},
      };
      for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        const InkRun run = RunThrough(shown, p.x, p.y, p.down, pen);
        EXPECT_EQ(run.length, c.rows);
        EXPECT_EQ(run.before, p.before);
        EXPECT_EQ(run.after, p.after);
      }
    }
  }
}

TEST(Scale, InputAndSizesMapBackToTheLogicalPixelsShown) {
  // A device pixel belongs to the logical pixel drawn on it (the fills test
  // above shows the picture agrees); at a whole scale that is d / s rounded
  // down; a window's device size gives back its logical size.
  for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 110.0 / 96, 3.0}) {
    SCOPED_TRACE(scale);
    for (int d = -40; d < 3000; ++d) {
      const int64_t x = w32::LogicalAt(d, scale);
      ASSERT_LE(w32::DeviceEdge(x, scale), d);
      ASSERT_GT(w32::DeviceEdge(x + 1, scale), d);
      if (scale == std::floor(scale)) {
        ASSERT_EQ(x, int64_t(std::floor(d / scale)));
      }
    }
    for (int w = 0; w < 2000; ++w)
      ASSERT_EQ(w32::LogicalLength(w32::DeviceLength(w, scale), scale), w);
  }
}

TEST(Scale, ACopyThatIsNotOneToOneShowsTheLogicalPixelsAtAFractionalScale) {
  // A copy with an offset cannot replay the recording: the bitmap's pixels
  // are copied, each logical pixel onto the device pixels its edges hold.
  const Drawing draw = [](HDC dc) {
    Fill(dc, {0, 0, Width, Height}, RGB(20, 30, 40));
    Fill(dc, {10, 10, 17, 60}, RGB(200, 0, 0));
    Fill(dc, {17, 10, 30, 60}, RGB(0, 200, 0));
  };
  for (double scale : kFractions) {
    SCOPED_TRACE(scale);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    const Image logical = gdi_test::Snapshot(memory, Width, Height);
    ScaledWindow window(scale);
    BitBlt(window.dc, 5, 3, Width - 5, Height - 3, memory, 0, 0, SRCCOPY);
    const Image shown = window.Read();
    for (int y = w32::DeviceLength(3, scale); y < shown.height; ++y) {
      for (int x = w32::DeviceLength(5, scale); x < shown.width; ++x) {
        const COLORREF want =
            logical.At(w32::LogicalLength(x, scale) - 5, w32::LogicalLength(y, scale) - 3);
        ASSERT_EQ(shown.At(x, y), want) << x << ", " << y;
      }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
}

TEST(Scale, EachScaleKeepsItsOwnGlyphMasksAndPlans) {
  // Scales taken in turn draw what each draws on its own: nothing kept for
  // one scale is used at another.
  const Drawing draw = [](HDC dc) {
    WithPenAndBrush(dc, 1, RGB(255, 255, 255), RGB(90, 90, 90), [](HDC d) {
      Ellipse(d, 20, 20, 101, 101);
      RoundRect(d, 110, 20, 190, 60, 12, 12);
    });
    Line(dc, 3, {20, 130}, {170, 20});
    Text(dc, L"12:34 Hg", 20, {10, 100, 190, 140}, DT_SINGLELINE);
  };
  std::vector<std::pair<double, Image>> first;
  for (double scale : {1.5, 1.25, 1.0, 1.75, 2.0, 1.5, 1.75, 1.25, 2.0, 1.0}) {
    SCOPED_TRACE(scale);
    const Image shown = Shown(draw, scale);
    auto seen = std::find_if(first.begin(), first.end(), [&](auto& f) { return f.first == scale; });
    if (seen == first.end()) {
      first.push_back({scale, shown});
    } else {
      EXPECT_EQ(shown.pixels, seen->second.pixels);
    }
  }
  EXPECT_NE(first[0].second.width, first[1].second.width);
}

void DamageAndDirectDrawing(double scale) {
  auto device = [&](LONG logical) { return LONG(w32::DeviceLength(logical, scale)); };
  ScaledWindow window(scale);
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
  EXPECT_TRUE(SameRect(damage[0], RECT{0, 0, device(Width), device(Height)}));
  copy([&](HDC dc) {
    background(dc);
    Fill(dc, {100, 7, 101, 8}, RGB(250, 0, 0));
  });
  damage = window.TakeDamage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_TRUE(SameRect(damage[0], RECT{device(100), device(7), device(101), device(8)}));
  EXPECT_EQ(window.Read().At(device(101) - 1, device(8) - 1), RGB(250, 0, 0));
  EXPECT_EQ(window.Read().At(device(101), device(8) - 1), RGB(20, 30, 40));

  // Drawn straight onto the window (as a message box draws): the same
  // pixels as the same drawing copied from a bitmap.
  const Drawing box = [](HDC dc) {
    Fill(dc, {0, 0, Width, Height}, RGB(255, 255, 255));
    WithPenAndBrush(dc, 1, RGB(0, 120, 215), RGB(225, 225, 225),
                    [](HDC d) { RoundRect(d, 100, 110, 188, 136, 4, 4); });
    Text(dc, L"OK", 15, {100, 110, 188, 136}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  };
  ScaledWindow direct(scale);
  box(direct.dc);
  EXPECT_EQ(direct.Read().pixels, Shown(box, scale).pixels);
  damage = direct.TakeDamage();
  RECT all{INT32_MAX, INT32_MAX, 0, 0};
  for (const RECT& r : damage) {
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  EXPECT_TRUE(SameRect(all, RECT{0, 0, device(Width), device(Height)}));
  DeleteDC(memory);
}

TEST(Scale, TheDamageAndDirectDrawingAreInDevicePixels) {
  for (double scale : {2.0, 1.5, 1.25}) {
    SCOPED_TRACE(scale);
    DamageAndDirectDrawing(scale);
  }
}

TEST(Scale, APartialRepaintAtAFractionIsToldInWholeLogicalPixels) {
  // A compositor maps the damage into logical pixels and back with its own
  // rounding: each rectangle told lies on the device edges of logical
  // edges, and the picture is still the full replay's.
  const auto draw = [](const wchar_t* time, int ball) {
    return [=](HDC dc) {
      Fill(dc, {0, 0, Width, Height}, RGB(20, 30, 40));
      Text(dc, time, 23, {10, 10, 190, 60}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      WithPenAndBrush(dc, 3, RGB(250, 240, 10), RGB(200, 90, 30),
                      [&](HDC d) { Ellipse(d, ball, 80, ball + 37, 117); });
    };
  };
  const auto onEdge = [](LONG d, double s) {
    return w32::DeviceEdge(w32::LogicalAt(d, s), s) == d;
  };
  for (double scale : {1.25, 1.5, 1.75, 110.0 / 96}) {
    SCOPED_TRACE(scale);
    ScaledWindow window(scale);
    HDC memory = CreateCompatibleDC(nullptr);
    auto copy = [&](const Drawing& d) {
      HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
      HGDIOBJ old = SelectObject(memory, bitmap);
      d(memory);
      BitBlt(window.dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteObject(bitmap);
    };
    copy(draw(L"10:41:07", 21));
    window.TakeDamage();
    copy(draw(L"10:41:08", 22));
    const std::vector<RECT> damage = window.TakeDamage();
    ASSERT_FALSE(damage.empty());
    for (const RECT& r : damage) {
      EXPECT_TRUE(onEdge(r.left, scale) && onEdge(r.top, scale) && onEdge(r.right, scale) &&
                  onEdge(r.bottom, scale))
          << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    EXPECT_EQ(window.Read().pixels, Shown(draw(L"10:41:08", 22), scale).pixels);
    DeleteDC(memory);
  }
}

TEST(Scale, APaintsFirstFillIsLeftOutOnlyWhereLaterPanelsSetEveryPixel) {
  // A background, then large fills and rounded rectangles with and without
  // pens, wide pens, null brushes, ellipses, with lines and text between
  // and over them: the picture, left out under what covers it, is the one
  // every entry drawn whole gives.
  for (double scale : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    std::mt19937 rng(4096 + unsigned(scale * 100));
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ScaledWindow window(scale);
    win32_testing::StartReplayCheck();
    for (int frame = 0; frame < 20; ++frame) {
      HDC memory = CreateCompatibleDC(nullptr);
      HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
      HGDIOBJ old = SelectObject(memory, bitmap);
      Fill(memory, {0, 0, Width, Height}, RGB(16, 19, 25));
      for (int i = 0; i < 12; ++i) {
        const int x = in(-20, Width - 20), y = in(-20, Height - 20);
        const RECT r{x, y, x + in(60, 150), y + in(60, 120)};
        const COLORREF a = RGB(in(0, 255), in(0, 255), in(0, 255));
        const COLORREF b = RGB(in(0, 255), in(0, 255), in(0, 255));
        const int corner = in(0, 2) * 12;
        switch (in(0, 5)) {
          case 0: Fill(memory, r, a); break;
          case 1:
          case 2:
            WithPenAndBrush(memory, in(1, 2) == 1 ? 1 : 3, a, b, [&](HDC d) {
              RoundRect(d, r.left, r.top, r.right, r.bottom, corner, corner);
            });
            break;
          case 3: {
            HGDIOBJ was = SelectObject(memory, GetStockObject(NULL_BRUSH));
            RoundRect(memory, r.left, r.top, r.right, r.bottom, corner, corner);
            SelectObject(memory, was);
            break;
          }
          case 4:
            WithPenAndBrush(memory, 1, a, b,
                            [&](HDC d) { Ellipse(d, r.left, r.top, r.right, r.bottom); });
            break;
          case 5: Text(memory, L"12:34", in(10, 40), r, DT_SINGLELINE | DT_VCENTER); break;
        }
        if (in(0, 2) == 0) Line(memory, in(1, 3), {r.left, r.top}, {r.right, r.bottom});
      }
      BitBlt(window.dc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
    }
    const win32_testing::ReplayCheck check = win32_testing::ReplayCheckResult();
    win32_testing::StopReplayCheck();
    EXPECT_EQ(check.frames, 20u);
    EXPECT_EQ(check.mismatches, 0u) << check.first;
  }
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

// A shape from the seed, drawn in a fixed order of its own so the hashes do
// not depend on how the random scenes are made.
random_scene::Shape PinnedShape(std::mt19937& rng, const random_scene::Limits& l) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  random_scene::Shape s{};
  s.kind = in(0, 4) % 4;
  const int x = in(-l.maxSize / 5, l.width), y = in(-l.maxSize / 5, l.height);
  s.r = {x, y, x + in(0, l.maxSize), y + in(0, l.maxSize * 3 / 4)};
  s.pen = in(0, 2) == 0 ? 0 : in(1, l.maxPen);
  s.a = RGB(in(0, 255), in(0, 255), in(0, 255));
  s.b = RGB(in(0, 255), in(0, 255), in(0, 255));
  s.size = in(6, l.maxFont);
  s.weight = in(0, 2) == 0 ? 700 : 400;
  in(0, 4), in(0, 4);  // a text and a format, which shapes do not use
  s.rise = l.maxSize * 3 / 8;
  return s;
}

uint64_t ShapesHash(int scale) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t seed = 0; seed < 6; ++seed) {
    std::mt19937 rng(seed);
    std::vector<random_scene::Shape> scene;
    const random_scene::Limits limits{Width, Height, seed < 3 ? 60 : 160, seed % 2 ? 9 : 3, 20};
    for (int i = 0; i < 40; ++i) scene.push_back(PinnedShape(rng, limits));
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

// Boxes up to 90 wide, lines rising 33, pens up to 5, fonts up to 40, and
// now and then a figure or line far larger than the picture.
constexpr random_scene::Limits kLimits{Width, Height, 90, 5, 40, true};

Shape RandomShape(std::mt19937& rng) { return random_scene::RandomShape(rng, kLimits); }

TEST(Scale, PartialReplaysAgreeWithAFullReplayThroughManyChanges) {
  for (double scale : {2.0, 3.0, 4.0, 1.25, 1.5, 1.75}) {
    SCOPED_TRACE(scale);
    std::mt19937 rng(20260716 + unsigned(scale == std::floor(scale) ? scale : scale * 100));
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
