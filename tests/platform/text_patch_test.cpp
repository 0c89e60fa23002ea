// A label that changes a glyph or two between paints gets its new glyph mask
// from the old one; the mask must be the one rasterising the whole label
// gives, pixel for pixel.
#include <gtest/gtest.h>

#include <cairo.h>

#include <random>
#include <string>
#include <vector>

#include "gdi_test_canvas.h"
#include "platform/linux/gdi32/gdi_internal.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Image;

constexpr int Width = 700;
constexpr int Height = 140;

struct Label {
  int height, weight;
  UINT format;
};

void Draw(HDC dc, const Label& label, const std::wstring& text) {
  HBRUSH back = CreateSolidBrush(RGB(20, 24, 32));
  RECT all{0, 0, Width, Height};
  FillRect(dc, &all, back);
  DeleteObject(back);
  HFONT font = CreateFontW(-label.height, 0, 0, 0, label.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                           0, L"Segoe UI");
  HGDIOBJ previous = SelectObject(dc, font);
  SetTextColor(dc, RGB(245, 245, 250));
  SetBkMode(dc, TRANSPARENT);
  RECT r{10, 10, Width - 10, Height - 10};
  DrawTextW(dc, text.c_str(), -1, &r, label.format);
  SelectObject(dc, previous);
  DeleteObject(font);
}

// The label's picture after a window showed `before` and then `after`: the
// second copy compares the two and makes after's mask from before's.
Image AfterAChange(const Label& label, const std::wstring& before, const std::wstring& after) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  auto picture = w32::NewRetainedPicture();
  HDC window = w32::CreateSurfaceDc(surface, picture.get());
  for (const std::wstring* text : {&before, &after}) {
    Canvas frame(Width, Height);
    Draw(frame.dc(), label, *text);
    BitBlt(window, 0, 0, Width, Height, frame.dc(), 0, 0, SRCCOPY);
  }
  w32::DestroySurfaceDc(window);
  cairo_surface_destroy(surface);
  // Drawn again from the kept mask.
  Canvas again(Width, Height);
  Draw(again.dc(), label, after);
  return again.Snap();
}

Image Fresh(const Label& label, const std::wstring& text) {
  w32::gdi::ForgetLayouts();
  Canvas canvas(Width, Height);
  Draw(canvas.dc(), label, text);
  return canvas.Snap();
}

TEST(TextPatch, AMaskMadeFromItsNeighbourIsTheWholeRasterisedMask) {
  const Label labels[] = {
      {80, FW_BOLD, DT_CENTER | DT_SINGLELINE | DT_VCENTER},  // the stopwatch's display
      {56, FW_SEMIBOLD, DT_LEFT | DT_SINGLELINE},
      {13, FW_NORMAL, DT_LEFT | DT_SINGLELINE},
      {22, FW_NORMAL, DT_RIGHT | DT_SINGLELINE},
  };
  const std::pair<const wchar_t*, const wchar_t*> changes[] = {
      {L"00:00:26.31", L"00:00:26.32"},  // the last glyph
      {L"00:00:26.39", L"00:00:26.40"},  // two glyphs
      {L"20:11:59", L"20:12:00"},        // three, in the middle
      {L"09:59:59 PM", L"10:00:00 PM"},  // most of it
      {L"11:11:11", L"11:11:17"},        // a narrow glyph becomes a wide one
      {L"Monday 7", L"Monday 8"},
      {L"WAVE 01", L"WAVE 71"},  // kerned neighbours
      {L"fi 1", L"fi 2"},        // a ligature before the change
      {L"1 of 12", L"2 of 12"},  // the first glyph
      {L"12:00", L"12:00:01"},   // not the same number of glyphs
  };
  for (const Label& label : labels) {
    for (size_t c = 0; c < std::size(changes); ++c) {
      w32::gdi::ForgetLayouts();
      const Image patched = AfterAChange(label, changes[c].first, changes[c].second);
      const Image fresh = Fresh(label, changes[c].second);
      EXPECT_EQ(patched.pixels, fresh.pixels) << "height " << label.height << ", change " << c;
    }
  }
}

// The box of the differing columns, found stretch by stretch where the masks
// lie, against a look at every column of the span.
TEST(TextPatch, RowDifferenceFindsTheFirstAndLastDifferingColumn) {
  std::mt19937 random(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 4000; ++round) {
    std::vector<unsigned char> a(size_t(pick(0, 40))), b(size_t(pick(0, 40)));
    for (auto& v : a) v = pick(0, 3) ? 0 : static_cast<unsigned char>(pick(0, 255));
    // Often the same glyphs: b is a's bytes with a few changed, or shifted.
    if (pick(0, 1)) {
      b = a;
      for (int k = pick(0, 2); k > 0 && !b.empty(); --k) b[size_t(pick(0, int(b.size()) - 1))] ^= 1;
    } else {
      for (auto& v : b) v = pick(0, 3) ? 0 : static_cast<unsigned char>(pick(0, 255));
    }
    const w32::gdi::InkRow ra{a.data(), pick(-20, 20), int64_t(a.size())};
    const w32::gdi::InkRow rb{b.data(), pick(-20, 20), int64_t(b.size())};
    const int64_t lo = pick(-30, 30), hi = lo + pick(0, 60);
    auto at = [](const w32::gdi::InkRow& r, int64_t x) {
      return x >= r.x0 && x < r.x0 + r.width ? r.data[x - r.x0] : 0;
    };
    int64_t first = hi, last = lo;
    for (int64_t x = lo; x < hi; ++x) {
      if (at(ra, x) != at(rb, x)) first = std::min(first, x), last = x + 1;
    }
    int64_t foundFirst = -99, foundLast = -99;
    const bool differ = w32::gdi::RowDifference(ra, rb, lo, hi, &foundFirst, &foundLast);
    ASSERT_EQ(differ, first < hi) << "round " << round;
    if (differ) {
      ASSERT_EQ(foundFirst, first) << "round " << round;
      ASSERT_EQ(foundLast, last) << "round " << round;
    }
  }
}

}  // namespace
