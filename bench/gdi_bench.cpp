// The layer's drawing calls one at a time, on a picture of the start size:
// where a frame's time goes.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "platform/linux/internal.h"
#include "platform/linux/testing/testing.h"

namespace {

constexpr int Width = 1194;
constexpr int Height = 811;

struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, Width, Height);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(29, 34, 43));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(54, 61, 73));
  Canvas() {
    SelectObject(dc, brush);
    SelectObject(dc, pen);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(brush);
    DeleteObject(pen);
  }
};

void BM_FillWholePicture(benchmark::State& state) {
  Canvas c;
  RECT all{0, 0, Width, Height};
  for (auto _ : state) FillRect(c.dc, &all, c.brush);
}
BENCHMARK(BM_FillWholePicture);

void BM_RoundRectCard(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) RoundRect(c.dc, 245, 125, 1167, 471, 20, 20);
}
BENCHMARK(BM_RoundRectCard);

void BM_RoundRectButton(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) RoundRect(c.dc, 300, 500, 420, 548, 12, 12);
}
BENCHMARK(BM_RoundRectButton);

void BM_DiscRadius146(benchmark::State& state) {
  Canvas c;
  HPEN none = CreatePen(PS_NULL, 0, 0);
  SelectObject(c.dc, none);
  for (auto _ : state) Ellipse(c.dc, 300 - 146, 300 - 146, 300 + 146, 300 + 146);
  SelectObject(c.dc, c.pen);
  DeleteObject(none);
}
BENCHMARK(BM_DiscRadius146);

void BM_SixtySlantedTicks(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) {
      double theta = i * 3.14159265 / 30;
      MoveToEx(c.dc, 300 + int(110 * std::cos(theta)), 300 + int(110 * std::sin(theta)), nullptr);
      LineTo(c.dc, 300 + int(127 * std::cos(theta)), 300 + int(127 * std::sin(theta)));
    }
  }
}
BENCHMARK(BM_SixtySlantedTicks);

void BM_HorizontalRule(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) {
    MoveToEx(c.dc, 245, 105, nullptr);
    LineTo(c.dc, 1167, 105);
  }
}
BENCHMARK(BM_HorizontalRule);

void BM_ShapedLabel(benchmark::State& state) {
  Canvas c;
  HFONT font = CreateFontW(-static_cast<int>(state.range(0)), 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0,
                           L"Segoe UI");
  HGDIOBJ old = SelectObject(c.dc, font);
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(244, 246, 249));
  for (auto _ : state) {
    RECT box{600, 235, 1140, 335};
    DrawTextW(c.dc, L"01:05:10", -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(c.dc, old);
  DeleteObject(font);
}
BENCHMARK(BM_ShapedLabel)->Arg(13)->Arg(90);

// ---- At the coordinate limit, scale 4 ------------------------------------------------------
// Figures and lines reaching to the largest coordinates, drawn straight onto
// a window-sized picture at scale 4 (4776 x 3244 device pixels): their cost
// is that of the part inside it.
constexpr int kLimit = 4194304;

struct ScaledPicture {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4 * Width, 4 * Height);
  HDC dc = w32::CreateSurfaceDc(surface, nullptr, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(244, 246, 249));
  HBRUSH brush = CreateSolidBrush(RGB(29, 34, 43));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  ~ScaledPicture() {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    w32::DestroySurfaceDc(dc);
    cairo_surface_destroy(surface);
  }
};

// What any drawing that covers the whole picture costs at least.
void BM_FillWholePictureScale4(benchmark::State& state) {
  ScaledPicture p;
  RECT all{0, 0, Width, Height};
  for (auto _ : state) FillRect(p.dc, &all, p.brush);
}
BENCHMARK(BM_FillWholePictureScale4)->Unit(benchmark::kMicrosecond);

// The side of an ellipse as wide and tall as the limits allow, through the
// window at x = 600: its outline only, then filled (half the picture).
void BM_EllipseAtTheLimitScale4(benchmark::State& state) {
  ScaledPicture p;
  if (state.range(0) == 0) SelectObject(p.dc, GetStockObject(NULL_BRUSH));
  for (auto _ : state) Ellipse(p.dc, -kLimit, -kLimit, 600, kLimit);
  SelectObject(p.dc, p.brush);
}
BENCHMARK(BM_EllipseAtTheLimitScale4)
    ->ArgName("filled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// A line from the far corner of the coordinate range into the window.
void BM_LineFromTheLimitScale4(benchmark::State& state) {
  ScaledPicture p;
  HPEN pen = CreatePen(PS_SOLID, int(state.range(0)), RGB(244, 246, 249));
  SelectObject(p.dc, pen);
  for (auto _ : state) {
    MoveToEx(p.dc, -kLimit, -kLimit, nullptr);
    LineTo(p.dc, 150, 120);
  }
  SelectObject(p.dc, p.pen);
  DeleteObject(pen);
}
BENCHMARK(BM_LineFromTheLimitScale4)
    ->ArgName("pen")
    ->Arg(1)
    ->Arg(18)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
