// The GDI layer under a frame like the app's: a 1194 x 811 picture of 30
// rounded panels and 60 labels drawn with the app's kit, composed in a memory
// DC made for the paint, and then copied to a surface standing for the window.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "platform/linux/internal.h"
#include "platform/win32.h"
#include "render/analog_clock.h"
#include "render/kit.h"

namespace {

constexpr int Width = 1194;
constexpr int Height = 811;

// One frame: background, sidebar, 30 panels with two labels each; two of the
// labels change every frame, as a running clock's do.
enum Parts { Background = 1, Panels = 2, Labels = 4, All = 7 };

void Compose(HDC dc, int frame, int parts = All) {
  if (parts & Background) {
    FillSolid(dc, {0, 0, Width, Height}, ColorAppBackground);
    FillSolid(dc, {0, 0, 215, Height}, ColorSidebar);
  }
  WCHAR clock[32];
  FormatText(clock, L"%02d:%02d:%02d.%02d", frame / 360000 % 24, frame / 6000 % 60,
             frame / 100 % 60, frame % 100);
  for (int i = 0; i < 30; ++i) {
    int column = i % 5, row = i / 5;
    RECT r{245 + column * 185, 125 + row * 110, 245 + column * 185 + 170, 125 + row * 110 + 96};
    if (parts & Panels) FillRoundPanel(dc, r, i % 7 ? ColorCard : ColorPanel, ColorBorder, 16);
    if (!(parts & Labels)) continue;
    RECT top{r.left + 12, r.top + 8, r.right - 12, r.top + 40};
    RECT bottom{r.left + 12, r.top + 44, r.right - 12, r.bottom - 8};
    WCHAR caption[32];
    FormatText(caption, L"PANEL %d & MORE", i);
    DrawLabel(dc, caption, top, 12, 600, ColorTextMuted, TextLeft);
    if (i < 2) {
      DrawLabel(dc, clock, bottom, 34, 700, ColorTextPrimary, TextCentered);
    } else {
      DrawLabel(dc, i % 3 ? L"Wednesday, December 16" : L"Tokyo", bottom, i % 2 ? 15 : 22,
                i % 2 ? 400 : 700, ColorTextPrimary, i % 4 ? TextRight : TextLeft);
    }
  }
}

// What one paint does: a memory DC and bitmap of the client size, the
// picture, optionally the copy to the window, and cleaning up.
void Paint(HDC window, int frame) {
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  Compose(memory, frame);
  if (window) BitBlt(window, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Composing into a bitmap kept across frames; the argument picks the parts.
void BM_ComposeFrame(benchmark::State& state) {
  int parts = int(state.range(0));
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  int frame = 0;
  Compose(memory, frame++, parts);  // the first frame rasterises the glyphs
  for (auto _ : state) Compose(memory, frame++, parts);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ClearFontCache();
}
BENCHMARK(BM_ComposeFrame)
    ->ArgName("parts")
    ->Arg(All)
    ->Arg(Background)
    ->Arg(Panels)
    ->Arg(Labels)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

void BM_ClockFace(benchmark::State& state) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // 10:00:00 on, 50 ms a frame as the tick moves it.
  SYSTEMTIME time = {};
  time.wHour = 10;
  for (auto _ : state) {
    DrawAnalogClock(memory, 420, 380, 137, time);
    time.wMilliseconds = static_cast<WORD>((time.wMilliseconds + 50) % 1000);
    if (time.wMilliseconds == 0) time.wSecond = static_cast<WORD>((time.wSecond + 1) % 60);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}
BENCHMARK(BM_ClockFace)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

void BM_PaintAndPresentFrame(benchmark::State& state) {
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  HDC windowDc = w32::CreateSurfaceDc(window);
  int frame = 0;
  Paint(windowDc, frame++);
  for (auto _ : state) Paint(windowDc, frame++);
  w32::DestroySurfaceDc(windowDc);
  cairo_surface_destroy(window);
  ClearFontCache();
}
BENCHMARK(BM_PaintAndPresentFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

void BM_PresentOnly(benchmark::State& state) {
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  HDC windowDc = w32::CreateSurfaceDc(window);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (auto _ : state) BitBlt(windowDc, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  w32::DestroySurfaceDc(windowDc);
  cairo_surface_destroy(window);
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
