// Drawing inside a clip: a figure or line replayed inside any rectangle gives
// every pixel there the value the whole drawing gives it, at any size up to
// the coordinate limit and at every scale, and leaves every pixel outside
// alone; so a window kept up to date by partial replays shows what a cold
// full replay shows.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"
#include "platform/linux/internal.h"
#include "platform/linux/scale.h"

namespace {

namespace gdi = w32::gdi;

constexpr int kLimit = 4194304;  // the largest coordinate a figure or line may have
constexpr COLORREF Background = RGB(40, 44, 52);

using Drawing = std::function<void(HDC)>;

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> data;  // 0x00RRGGBB
  uint32_t At(int x, int y) const { return data[size_t(y) * width + x]; }
};

Pixels Read(cairo_surface_t* s) {
  cairo_surface_flush(s);
  Pixels p{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), {}};
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < p.width; ++x) p.data.push_back(row[x] & 0xFFFFFF);
  }
  return p;
}

void Fill(HDC dc, RECT r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Runs draw with a pen of that width (0: none) and a brush selected.
void WithPen(HDC dc, int width, const Drawing& draw) {
  HPEN pen = width ? CreatePen(PS_SOLID, width, RGB(250, 190, 60))
                   : static_cast<HPEN>(GetStockObject(NULL_PEN));
  HBRUSH brush = CreateSolidBrush(RGB(70, 130, 210));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  draw(dc);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void Line(HDC dc, POINT from, POINT to) {
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

// What a drawing on a bitmap of that logical size records, in the device
// pixels of a scale.
gdi::Recording Recorded(const Drawing& draw, int width, int height, double scale) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory);
  gdi::Recording scaled;
  gdi::ScaleRecording(*gdi::DcRecording(*gdi::LookupDc(memory)), scale, scaled);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return scaled;
}

// The recording replayed inside area onto a picture that held `before` everywhere.
Pixels Replayed(const gdi::Recording& r, RECT area, uint32_t before) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.width, r.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < r.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    std::fill(row, row + r.width, before);
  }
  cairo_surface_mark_dirty(s);
  gdi::Replay(s, r, area);
  Pixels p = Read(s);
  cairo_surface_destroy(s);
  return p;
}

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Pixels of the clipped picture that are not the whole picture's inside
// the clip, or not `before` outside it; *first describes the first.
int Differences(const Pixels& whole, const Pixels& clipped, RECT clip, uint32_t before,
                std::string* first) {
  int count = 0;
  for (int y = 0; y < whole.height; ++y) {
    for (int x = 0; x < whole.width; ++x) {
      const uint32_t want = Inside(clip, x, y) ? whole.At(x, y) : before;
      if (clipped.At(x, y) == want) continue;
      if (count++ == 0) {
        std::ostringstream out;
        out << "(" << x << ", " << y << ") is " << std::hex << clipped.At(x, y) << ", not " << want;
        *first = out.str();
      }
    }
  }
  return count;
}

TEST(GdiClip, EveryPixelInsideAClipIsThePixelOfTheWholeDrawing) {
  constexpr int Width = 120, Height = 90;
  struct Shape {
    const char* name;
    Drawing draw;
    bool line;
  } shapes[] = {
      {"a card", [](HDC dc) { RoundRect(dc, 12, 10, 110, 80, 30, 20); }, false},
      {"a disc", [](HDC dc) { Ellipse(dc, 20, 6, 101, 87); }, false},
      {"a slanted line",
       [](HDC dc) {
         Line(dc, {5, 84}, {112, 9});
       },
       true},
      {"corners larger than any box",
       [](HDC dc) { RoundRect(dc, 10, 8, 100, 70, INT32_MAX, INT32_MAX); }, false},
      {"an ellipse of more than 2^26 pixels", [](HDC dc) { Ellipse(dc, -6849, -75, 4374, 5973); },
       false},
      {"the corner of a rounded box at the limit",
       [](HDC dc) { RoundRect(dc, -kLimit, 30, 90, kLimit, 160, 100); }, false},
      {"the flat bottom of an ellipse at the limit",
       [](HDC dc) { Ellipse(dc, -kLimit, -kLimit, kLimit, 50); }, false},
      {"the side of an ellipse at the limit",
       [](HDC dc) { Ellipse(dc, -kLimit, -kLimit, 100, kLimit); }, false},
      {"a line from the limit",
       [](HDC dc) {
         Line(dc, {-kLimit, -kLimit}, {100, 70});
       },
       true},
      {"a shallow line across the limits",
       [](HDC dc) {
         Line(dc, {-kLimit, 20}, {kLimit, 70});
       },
       true},
  };
  std::mt19937 rng(23);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (const Shape& shape : shapes) {
    for (int pen : {0, 1, 18}) {
      if (shape.line && pen == 0) continue;
      for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << shape.name << ", pen " << pen << ", scale " << scale);
        const gdi::Recording r = Recorded(
            [&](HDC dc) {
              Fill(dc, {0, 0, Width, Height}, Background);
              WithPen(dc, pen, shape.draw);
            },
            Width, Height, scale);
        const RECT all{0, 0, r.width, r.height};
        const Pixels whole = Replayed(r, all, 0);
        for (int i = 0; i < 8; ++i) {
          const int left = in(0, r.width - 1), top = in(0, r.height - 1);
          const RECT clip{left, top, in(left + 1, r.width), in(top + 1, r.height)};
          std::string first;
          const uint32_t before = 0xFF00FF;
          EXPECT_EQ(Differences(whole, Replayed(r, clip, before), clip, before, &first), 0)
              << "clip {" << clip.left << ", " << clip.top << ", " << clip.right << ", "
              << clip.bottom << "}: " << first;
        }
      }
    }
  }
}

// ---- Partial replays against a cold full replay ----------------------------------------
// A window's picture at a scale, kept between paints with the record of
// how it was drawn.
struct Window {
  Window(int width, int height, double scale)
      : width(width),
        height(height),
        surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w32::DeviceLength(width, scale),
                                           w32::DeviceLength(height, scale))),
        picture(w32::NewRetainedPicture()),
        dc(w32::CreateSurfaceDc(surface, picture.get(), scale)) {}
  ~Window() {
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
  // A paint: the drawing on a fresh bitmap, copied onto the window.
  void Paint(const Drawing& draw) {
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  int width, height;
  cairo_surface_t* surface;
  std::shared_ptr<w32::RetainedPicture> picture;
  HDC dc;
};

TEST(GdiClip, PartialReplaysOfHugeFiguresAndLinesShowWhatAColdFullReplayShows) {
  // A figure over a box that moves (the damage), or a line with a box added
  // and taken away after it.
  auto figureOver = [](Drawing figure, int pen, RECT box) -> Drawing {
    return [=](HDC dc) {
      Fill(dc, {0, 0, 700, 240}, Background);
      Fill(dc, box, RGB(200, 60, 60));
      WithPen(dc, pen, figure);
    };
  };
  auto lineUnder = [](int pen, bool box) -> Drawing {
    return [=](HDC dc) {
      Fill(dc, {0, 0, 700, 240}, Background);
      WithPen(dc, pen, [](HDC d) { Line(d, {-kLimit, -kLimit}, {150, 120}); });
      if (box) Fill(dc, {150, 80, 190, 120}, RGB(200, 60, 60));
    };
  };
  const Drawing big = [](HDC dc) { Ellipse(dc, -6849, -75, 4374, 5973); };
  const Drawing atLimit = [](HDC dc) { Ellipse(dc, -kLimit, -kLimit, 600, kLimit); };
  const RECT from{0, 0, 1, 1}, to{216, 24, 690, 225};
  struct Case {
    const char* name;
    double scale;
    std::vector<Drawing> paints;
  } cases[] = {
      {"an ellipse of more than 2^26 pixels, 18-pixel pen",
       1,
       {figureOver(big, 18, from), figureOver(big, 18, to)}},
      {"the same, 1-pixel pen", 1, {figureOver(big, 1, from), figureOver(big, 1, to)}},
      {"the same, no pen", 1, {figureOver(big, 0, from), figureOver(big, 0, to)}},
      {"the same at scale 2", 2, {figureOver(big, 18, from), figureOver(big, 18, to)}},
      {"an ellipse at the limit, scale 3",
       3,
       {figureOver(atLimit, 1, from), figureOver(atLimit, 1, to)}},
      {"an ellipse at the limit, scale 4",
       4,
       {figureOver(atLimit, 18, from), figureOver(atLimit, 18, to)}},
      {"a line from the limit, scale 4",
       4,
       {lineUnder(1, false), lineUnder(1, true), lineUnder(1, false)}},
      {"a wide line from the limit, scale 4",
       4,
       {lineUnder(18, false), lineUnder(18, true), lineUnder(18, false)}},
      {"an ellipse at the limit, scale 1.75",
       1.75,
       {figureOver(atLimit, 1, from), figureOver(atLimit, 1, to)}},
      {"a line from the limit, scale 1.5",
       1.5,
       {lineUnder(1, false), lineUnder(1, true), lineUnder(1, false)}},
      {"a wide line from the limit, scale 1.25",
       1.25,
       {lineUnder(18, false), lineUnder(18, true), lineUnder(18, false)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window kept(700, 240, c.scale);
    for (size_t i = 0; i < c.paints.size(); ++i) {
      kept.Paint(c.paints[i]);
      Window cold(700, 240, c.scale);
      cold.Paint(c.paints[i]);
      const Pixels shown = Read(kept.surface), full = Read(cold.surface);
      std::string first;
      EXPECT_EQ(Differences(full, shown, {0, 0, full.width, full.height}, 0, &first), 0)
          << "paint " << i << ": " << first;
    }
  }
}

}  // namespace
