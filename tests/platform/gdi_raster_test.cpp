// The rasteriser's shortcuts against the plain arithmetic they replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "platform/linux/gdi32/gdi_internal.h"
#include "tests/platform/gdi_test_canvas.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Image;
using gdi_test::PenAndBrush;

// One channel at a time, as the weights are defined.
uint32_t PlainBlend(uint32_t background, uint32_t pen, uint32_t fill, uint32_t wo, uint32_t wi) {
  const uint32_t wb = 256 - wo, wp = wo - wi, wf = wi;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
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
    for (uint32_t wi = 0; wi <= wo; wi += (wo < 8 || wo > 248) ? 1 : 7) {
      for (int i = 0; i < 12; ++i) {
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
      HPEN pen = c.pen ? CreatePen(PS_SOLID, c.pen, RGB(200, 150, 40))
                       : static_cast<HPEN>(GetStockObject(NULL_PEN));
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
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 80; ++x)
        ASSERT_EQ(a.At(x + 3, y + 7), b.At(x + 30, y + 24)) << x << "," << y;
    }
  }
}

}  // namespace
