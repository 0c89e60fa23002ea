// The GDI layer under a frame like the app's: a 1194 x 811 picture of 30
// rounded panels and 60 labels, composed in a memory DC made for the paint,
// and then copied to a surface standing for the window.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cwchar>
#include <vector>

#include "platform/linux/internal.h"
#include "platform/win32.h"

namespace {

constexpr int Width = 1194;
constexpr int Height = 811;

struct Fonts {
  HFONT small = nullptr, label = nullptr, heading = nullptr, digits = nullptr;
};

HFONT MakeFont(int size, int weight) {
  return CreateFontW(-size, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     L"Segoe UI");
}

void Panel(HDC dc, RECT r, COLORREF fill, COLORREF border, int corner) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, border);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void Label(HDC dc, const WCHAR* text, RECT r, HFONT font, COLORREF color, UINT format) {
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  DrawTextW(dc, text, -1, &r, format | DT_NOPREFIX);
  SelectObject(dc, old);
}

// One frame: background, sidebar, 30 panels with two labels each; two of the
// labels change every frame, as a running clock's do.
enum Parts { Background = 1, Panels = 2, Labels = 4, All = 7 };

void Compose(HDC dc, const Fonts& fonts, int frame, int parts = All) {
  HBRUSH background = CreateSolidBrush(0x191310);
  RECT all{0, 0, Width, Height};
  if (parts & Background) FillRect(dc, &all, background);
  DeleteObject(background);
  HBRUSH sidebar = CreateSolidBrush(0x201915);
  RECT side{0, 0, 215, Height};
  if (parts & Background) FillRect(dc, &side, sidebar);
  DeleteObject(sidebar);
  WCHAR clock[32];
  swprintf(clock, 32, L"%02d:%02d:%02d.%02d", frame / 360000 % 24, frame / 6000 % 60,
           frame / 100 % 60, frame % 100);
  for (int i = 0; i < 30; ++i) {
    int column = i % 5, row = i / 5;
    RECT r{245 + column * 185, 125 + row * 110, 245 + column * 185 + 170, 125 + row * 110 + 96};
    if (parts & Panels) Panel(dc, r, i % 7 ? 0x2B221D : 0x382D27, 0x493D36, 16);
    RECT top{r.left + 12, r.top + 8, r.right - 12, r.top + 40};
    RECT bottom{r.left + 12, r.top + 44, r.right - 12, r.bottom - 8};
    WCHAR caption[32];
    swprintf(caption, 32, L"PANEL %d & MORE", i);
    if (parts & Labels) Label(dc, caption, top, fonts.small, 0xB6A89E, DT_SINGLELINE | DT_VCENTER);
    if (!(parts & Labels)) continue;
    if (i < 2) {
      Label(dc, clock, bottom, fonts.digits, 0xF9F6F4, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    } else {
      Label(dc, i % 3 ? L"Wednesday, December 16" : L"Tokyo", bottom,
            i % 2 ? fonts.label : fonts.heading, 0xF9F6F4,
            DT_SINGLELINE | DT_VCENTER | (i % 4 ? DT_RIGHT : 0));
    }
  }
}

Fonts MakeFonts() {
  return {MakeFont(12, 600), MakeFont(15, 400), MakeFont(22, 700), MakeFont(34, 700)};
}

void DeleteFonts(const Fonts& f) {
  for (HFONT font : {f.small, f.label, f.heading, f.digits}) DeleteObject(font);
}

// What one paint does: a memory DC and bitmap of the client size, the
// picture, optionally the copy to the window, and cleaning up.
void Paint(HDC window, const Fonts& fonts, int frame) {
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  Compose(memory, fonts, frame);
  if (window) BitBlt(window, 0, 0, Width, Height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Composing into a bitmap kept across frames; the argument picks the parts.
void BM_ComposeFrame(benchmark::State& state) {
  int parts = int(state.range(0));
  Fonts fonts = MakeFonts();
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  int frame = 0;
  Compose(memory, fonts, frame++, parts);   // the first frame rasterises the glyphs
  for (auto _ : state) Compose(memory, fonts, frame++, parts);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteFonts(fonts);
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

void Disc(HDC dc, int cx, int cy, int radius, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_NULL, 0, 0);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  DeleteObject(pen);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, int width, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, width, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// An analog clock face of radius 137: five discs, 60 ticks, three hands, a cap.
void ClockFace(HDC dc, int cx, int cy, int r, double seconds) {
  const int radii[] = {r + 9, r + 6, r, r - 16, r - 19};
  const COLORREF colors[] = {0x493D36, 0x2B221D, 0x191310, 0x2B221D, 0x191310};
  for (int i = 0; i < 5; ++i) Disc(dc, cx, cy, radii[i], colors[i]);
  for (int i = 0; i < 60; ++i) {
    bool major = i % 5 == 0;
    double a = 2 * (i / 60.0) * M_PI - M_PI / 2;
    double inner = major ? r - 27 : r - 18, outer = r - 10;
    Line(dc, cx + int(inner * std::cos(a)), cy + int(inner * std::sin(a)),
         cx + int(outer * std::cos(a)), cy + int(outer * std::sin(a)), major ? 3 : 1,
         major ? 0x46A6FF : 0x493D36);
  }
  double h = seconds / 3600 * M_PI / 6 - M_PI / 2, m = seconds / 60 * M_PI / 30 - M_PI / 2;
  double s = seconds * M_PI / 30 - M_PI / 2;
  Line(dc, cx, cy, cx + int(std::cos(h) * r * 0.48), cy + int(std::sin(h) * r * 0.48), 7, 0xF9F6F4);
  Line(dc, cx, cy, cx + int(std::cos(m) * r * 0.7), cy + int(std::sin(m) * r * 0.7), 4, 0xF9F6F4);
  Line(dc, cx - int(16 * std::cos(s)), cy - int(16 * std::sin(s)),
       cx + int(std::cos(s) * r * 0.76), cy + int(std::sin(s) * r * 0.76), 2, 0x46A6FF);
  Disc(dc, cx, cy, 7, 0x46A6FF);
  Disc(dc, cx, cy, 3, 0xF9F6F4);
}

void BM_ClockFace(benchmark::State& state) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, Width, Height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  double seconds = 36000;
  for (auto _ : state) ClockFace(memory, 420, 380, 137, seconds += 0.05);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}
BENCHMARK(BM_ClockFace)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

void BM_PaintAndPresentFrame(benchmark::State& state) {
  Fonts fonts = MakeFonts();
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  HDC windowDc = w32::CreateSurfaceDc(window);
  int frame = 0;
  Paint(windowDc, fonts, frame++);
  for (auto _ : state) Paint(windowDc, fonts, frame++);
  w32::DestroySurfaceDc(windowDc);
  cairo_surface_destroy(window);
  DeleteFonts(fonts);
}
BENCHMARK(BM_PaintAndPresentFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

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
