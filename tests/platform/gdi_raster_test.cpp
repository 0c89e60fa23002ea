// The rasteriser's shortcuts against the plain arithmetic they replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/scale.h"
#include "support/random_scene.h"
#include "tests/platform/gdi_test_canvas.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Image;
using gdi_test::PenAndBrush;

// One channel at a time, as the weights are defined.
uint32_t PlainBlend(uint32_t background, uint32_t pen, uint32_t fill, uint32_t wo, uint32_t wi) {
  // The three weights add up to 256. With wo = 200 and wi = 150, the background gets 56, the pen
  // 50 and the fill 150. wi must not exceed wo, or the unsigned subtraction for wp would wrap.
  const uint32_t wb = 256 - wo, wp = wo - wi, wf = wi;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // The sum is at most 256 * 255 = 65280, and adding 128 before the shift rounds to nearest. For
    // example, a weight of 128 on 255 with the rest black gives 32640 + 128 = 32768, which shifts
    // down to 128.
    const uint32_t v = wb * ((background >> shift) & 0xFF) + wp * ((pen >> shift) & 0xFF) +
                       wf * ((fill >> shift) & 0xFF);
    out |= std::min((v + 128) >> 8, 255u) << shift;
  }
  return out;
}

TEST(GdiRaster, BlendingAllChannelsAtOnceGivesEachChannelsOwnResult) {
  std::mt19937 rng(7);
  const uint32_t extremes[] = {0x000000, 0xFFFFFF, 0xFF00FF, 0x00FF00, 0x808080, 0x7F7F7F};
  for (uint32_t wo = 0; wo <= 256; ++wo) {
    // Near both ends of wo each inner weight is tried; in between, steps of 7 keep the run short.
    // For wo = 100 that gives 0, 7, and so on up to 98.
    for (uint32_t wi = 0; wi <= wo; wi += (wo < 8 || wo > 248) ? 1 : 7) {
      for (int i = 0; i < 12; ++i) {
        // The first six rounds pair the extremes crosswise. Round 2 puts 0x00FF00 on 0xFF00FF,
        // where a carry from one channel into the next would show. The other six use random
        // colours from a fixed seed, so a failure repeats.
        const uint32_t b = i < 6 ? extremes[i] : rng() & 0xFFFFFF;
        const uint32_t p = i < 6 ? extremes[5 - i] : rng() & 0xFFFFFF;
        const uint32_t f = i < 6 ? extremes[(i + 2) % 6] : rng() & 0xFFFFFF;
        ASSERT_EQ(w32::gdi::BlendWeights(b, p, f, wo, wi), PlainBlend(b, p, f, wo, wi))
            << "weights " << wo << "/" << wi;
      }
    }
  }
}

// A figure's rows are planned once and kept: drawn again elsewhere, from the
// kept plan, it is the same picture moved.
TEST(GdiRaster, AKeptFigurePlanDrawsTheSamePictureAnywhere) {
  struct Case {
    const char* name;
    int pen;
    bool ellipse;
  } cases[] = {{"card", 1, false}, {"disc", 0, true}, {"ring", 1, true}, {"wide pen", 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas first(120, 100), moved(120, 100);
    auto draw = [&](HDC dc, int x, int y) {
      // A width of 0 stands for the stock null pen. PenAndBrush deletes it like the others, which
      // does a stock object no harm.
      HPEN pen = c.pen ? CreatePen(PS_SOLID, c.pen, RGB(200, 150, 40))
                       : static_cast<HPEN>(GetStockObject(NULL_PEN));
      // This needs a name so that it lives until the end of the lambda. A temporary would put the
      // old pen and brush back before the figure is drawn.
      PenAndBrush selected(dc, pen, CreateSolidBrush(RGB(30, 60, 90)));
      if (c.ellipse) {
        Ellipse(dc, x, y, x + 73, y + 61);
      } else {
        RoundRect(dc, x, y, x + 73, y + 61, 24, 24);
      }
    };
    draw(first.dc(), 10, 12);
    draw(moved.dc(), 37, 29);
    const Image a = first.Snap(), b = moved.Snap();
    // The figures are placed 27 right and 17 down from each other, the same shift as between the
    // two lookups. The window covers x 3 to 82 and y 7 to 76 in the first picture, and 30 to 109
    // and 24 to 93 in the second. It must stay inside 120 x 100 because At does not check its
    // arguments.
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 80; ++x)
        ASSERT_EQ(a.At(x + 3, y + 7), b.At(x + 30, y + 24)) << x << "," << y;
    }
  }
}

// A figure or line worked out row by row inside the clip, as the ones that
// reach far beyond the picture are, gives every pixel the value its kept
// plan gives it.
namespace gdi = w32::gdi;

// A picture whose every pixel differs from its neighbours, so each blend shows.
cairo_surface_t* Patterned(int width, int height) {
  // The caller owns the surface and has to destroy it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(s));
    // The unsigned products wrap by design. The value depends on x and y alone, so two calls with
    // the same size give identical pictures.
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | uint32_t(x * 2654435761u + y * 40503u);
  }
  // Cairo has to be told when pixels were written behind its back.
  cairo_surface_mark_dirty(s);
  return s;
}

// Both surfaces must have the same size and format, because the byte count is taken from the first
// alone.
bool SamePixels(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const size_t bytes =
      size_t(cairo_image_surface_get_stride(a)) * cairo_image_surface_get_height(a);
  return std::equal(cairo_image_surface_get_data(a), cairo_image_surface_get_data(a) + bytes,
                    cairo_image_surface_get_data(b));
}

TEST(GdiRaster, AFigureWorkedOutInsideTheClipIsItsKeptPlansPicture) {
  constexpr int Width = 160, Height = 120;
  constexpr random_scene::Limits kLimits{Width, Height, 110, 20, 10};
  std::mt19937 rng(2323);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int compared = 0;
  for (int i = 0; i < 240; ++i) {
    random_scene::Shape shape = random_scene::RandomShape(rng, kLimits);
    // The kind repeats every 3 shapes and the scale every 7, so all 21 pairs come up, each at
    // least 11 times in 240 shapes.
    shape.kind = 1 + i % 3;   // round rect, ellipse, line
    shape.size = in(0, 120);  // corners up to larger than the box
    const double scale = std::array{1.0, 2.0, 1.25, 3.0, 1.5, 4.0, 1.75}[i % 7];
    SCOPED_TRACE(testing::Message() << "shape " << i << ", scale " << scale);
    Canvas canvas(Width, Height);
    random_scene::Draw(canvas.dc(), shape);
    gdi::Recording scaled;
    gdi::ScaleRecording(*gdi::DcRecording(*gdi::LookupDc(canvas.dc())), scale, scaled);
    const int w = w32::DeviceLength(Width, scale), h = w32::DeviceLength(Height, scale);
    // The clip may start up to 5 pixels outside the picture and end up to 5 beyond it. Its right
    // and bottom are at least one more than its left and top, so it has some area, though it may
    // miss the picture altogether. Every fifth shape uses the whole picture instead.
    const int left = in(-5, w - 1), top = in(-5, h - 1);
    const RECT clip =
        i % 5 ? RECT{left, top, in(left + 1, w + 5), in(top + 1, h + 5)} : RECT{0, 0, w, h};
    for (const gdi::Entry& e : scaled.entries) {
      if (e.op != gdi::Op::Figure && e.op != gdi::Op::Line) continue;
      // Both surfaces start from the same pattern, so a difference can only come from the path
      // that drew on them.
      cairo_surface_t* planned = Patterned(w, h);
      cairo_surface_t* rows = Patterned(w, h);
      const auto draw = e.op == gdi::Op::Figure ? gdi::RasterFigure : gdi::RasterLine;
      draw(planned, clip, e, gdi::RasterPath::KeptPlan);
      draw(rows, clip, e, gdi::RasterPath::ClipRows);
      // This is EXPECT because a failing ASSERT would leave the function before the surfaces are
      // destroyed.
      EXPECT_TRUE(SamePixels(planned, rows));
      cairo_surface_destroy(planned);
      cairo_surface_destroy(rows);
      ++compared;
    }
  }
  // If the recordings held no figures or lines, the loop would pass without having compared
  // anything.
  EXPECT_GT(compared, 150) << "most shapes record a figure or a line";
}

}  // namespace
