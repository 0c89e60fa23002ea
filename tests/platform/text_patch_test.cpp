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
#include "platform/linux/testing/testing.h"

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

// "" when the pictures are equal, else how many pixels differ and where the first is.
std::string Difference(const Image& a, const Image& b) {
  size_t count = 0, first = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    if (a.pixels[i] != b.pixels[i] && count++ == 0) first = i;
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at (" +
         std::to_string(first % size_t(a.width)) + ", " + std::to_string(first / size_t(a.width)) +
         ")";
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
      // Beside a glyph of another script in the same font: Latin, Greek and
      // Cyrillic are runs of their own, each composited on its own.
      {L"B\u03a9", L"A\u03a9"},
      {L"\u03a9B", L"\u03a9A"},
      {L"AV\u0416\u0416", L"AW\u0416\u0416"},
      {L"\u03a912:07", L"\u03a912:08"},            // digits join the run before them
      {L"B12\u03a9", L"\u039312\u03a9"},           // the runs themselves change
      {L"Tr\u0561\u0562 7", L"Ty\u0561\u0562 7"},  // Armenian comes from another font
  };
  for (const Label& label : labels) {
    for (size_t c = 0; c < std::size(changes); ++c) {
      w32::gdi::ForgetLayouts();
      const Image patched = AfterAChange(label, changes[c].first, changes[c].second);
      const Image fresh = Fresh(label, changes[c].second);
      EXPECT_EQ(Difference(patched, fresh), "") << "height " << label.height << ", change " << c;
    }
  }
}

// The clock's own pattern with labels that mix scripts: the same rectangle,
// face and colour on every paint, one to three characters changed, each new
// mask made from the last (itself perhaps made from the one before). The
// window must show what a cold replay, with no mask kept, shows.
TEST(TextPatch, LabelsEditedInPlaceShowWhatAColdReplayShows) {
  const wchar_t pieces[] = L"ABWVfi70:. \u03a9\u03b1\u0393\u03bb\u0416\u044f\u0434\u0561\u0562";
  const Label labels[] = {
      {13, FW_NORMAL, DT_LEFT | DT_SINGLELINE | DT_VCENTER},
      {22, FW_SEMIBOLD, DT_RIGHT | DT_SINGLELINE | DT_VCENTER},
      {34, FW_BOLD, DT_CENTER | DT_SINGLELINE | DT_VCENTER},
  };
  constexpr int Rows = int(std::size(labels));
  std::mt19937 random(20261219);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto piece = [&] { return pieces[pick(0, int(std::size(pieces)) - 2)]; };
  std::wstring texts[Rows];
  for (std::wstring& text : texts) {
    for (int n = pick(4, 14); n > 0; --n) text += piece();
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  auto picture = w32::NewRetainedPicture();
  HDC window = w32::CreateSurfaceDc(surface, picture.get());
  win32_testing::StartReplayCheck();
  constexpr int Frames = 400;
  for (int frame = 0; frame < Frames; ++frame) {
    std::wstring& text = texts[pick(0, Rows - 1)];
    for (int n = pick(1, 3); n > 0; --n) text[size_t(pick(0, int(text.size()) - 1))] = piece();
    Canvas next(Width, Height, RGB(20, 24, 32));
    HFONT fonts[Rows];
    for (int row = 0; row < Rows; ++row) {
      fonts[row] = CreateFontW(-labels[row].height, 0, 0, 0, labels[row].weight, 0, 0, 0,
                               DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
      HGDIOBJ previous = SelectObject(next.dc(), fonts[row]);
      SetTextColor(next.dc(), RGB(245, 245, 250));
      SetBkMode(next.dc(), TRANSPARENT);
      RECT r{10, 5 + row * 44, Width - 10, 5 + row * 44 + 44};
      DrawTextW(next.dc(), texts[row].c_str(), -1, &r, labels[row].format);
      SelectObject(next.dc(), previous);
    }
    BitBlt(window, 0, 0, Width, Height, next.dc(), 0, 0, SRCCOPY);
    for (HFONT font : fonts) DeleteObject(font);
  }
  const win32_testing::ReplayCheck check = win32_testing::ReplayCheckResult();
  win32_testing::StopReplayCheck();
  w32::DestroySurfaceDc(window);
  cairo_surface_destroy(surface);
  EXPECT_GT(check.partial, uint64_t(Frames / 2));
  EXPECT_EQ(check.mismatches, 0u) << check.first;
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
