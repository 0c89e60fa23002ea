// The layer's drawing calls one at a time, on a picture of the start size:
// where a frame's time goes.
#include <benchmark/benchmark.h>

#include <cmath>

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

}  // namespace

BENCHMARK_MAIN();
