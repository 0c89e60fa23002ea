// What one frame costs at the start size (1194 x 811): recording every page
// in a typical state, a full paint (record and replay all) of every page at
// desktop scales 1, 1.5 and 2, the steady paint at rest (record, compare, replay
// what changed), the whole paint message (also at scale 2), the tick and a
// click lookup. Scales are given in per cent.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <dlfcn.h>

#include <cstdint>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/page_table.h"
#include "platform/linux/internal.h"
#include "platform/linux/scale.h"
#include "platform/linux/testing/testing.h"
#include "render/kit.h"

namespace {

namespace wt = win32_testing;

constexpr int ClientWidth = 1194;
constexpr int ClientHeight = 811;

void FreshState() {
  ClearFontCache();
  wt::ResetLayer();
  wt::UseHeadless();
  wt::UseFakeClock(wt::UtcMs(2026, 12, 18, 13, 5, 10), "Europe/Berlin", 5000000);
  wt::OverrideLocale("en_US");
  gApp = AppState{};
}

// The states each page is measured in: lists of a realistic length and the
// running tools counting.
void SetUpPage(Page page) {
  gApp.currentPage = page;
  InitAppState(gApp.mainWindow);
  gApp.stopwatch.running = true;
  gApp.stopwatch.startTick = 1000;
  for (ULONGLONG i = 1; i <= 20; ++i) gApp.stopwatch.laps.push_back(i * 61370);
  gApp.countdown.running = true;
  gApp.countdown.startTick = 5000000;
  gApp.countdown.remainingMs = gApp.countdown.durationMs = 25 * 60000;
  for (int i = 0; i < 50; ++i) {
    gApp.alarms.alarms.push_back(AlarmEntry{(i * 7) % 24, (i * 13) % 60, i % 4 != 0, 0});
  }
}

// Heap allocations per iteration, reported when a counter preloaded into
// the benchmark (LD_PRELOAD) exports uint64_t mq_allocations(void).
struct Allocations {
  using Count = uint64_t (*)();
  Count count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "mq_allocations"));
  uint64_t start = count ? count() : 0;
  void Report(benchmark::State& state) const {
    if (!count) return;
    state.counters["allocs"] =
        benchmark::Counter(double(count() - start), benchmark::Counter::kAvgIterations);
  }
};

struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, ClientWidth, ClientHeight);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

// Recording one picture (nothing is rasterised); the clock moves 50 ms a
// frame, as the tick does.
void BM_PaintFrame(benchmark::State& state) {
  FreshState();
  SetUpPage(static_cast<Page>(state.range(0)));
  {
    Canvas canvas;
    PaintAppFrame(canvas.dc, ClientWidth, ClientHeight);  // the first frame shapes every glyph
    for (auto _ : state) {
      PaintAppFrame(canvas.dc, ClientWidth, ClientHeight);
      wt::AdvanceFakeTime(50);
    }
  }
  ClearFontCache();
}
BENCHMARK(BM_PaintFrame)->ArgName("page")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

HWND OpenWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterMainWindowClass(instance);
  HWND window = CreateMainWindow(instance);
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
  wt::RunUntilIdle();
  return window;
}

// Recording a picture and replaying all of it: a page switch, a resize or
// the first frame; at a desktop scale the replay is in device pixels.
void BM_FullPaint(benchmark::State& state) {
  FreshState();
  SetUpPage(static_cast<Page>(state.range(0)));
  const double scale = double(state.range(1)) / 100;
  cairo_surface_t* window =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, w32::DeviceLength(ClientWidth, scale),
                                 w32::DeviceLength(ClientHeight, scale));
  HDC target = w32::CreateSurfaceDc(window, nullptr, scale);
  for (int warm = 0; warm < 2; ++warm) {  // the first frames shape every glyph
    Canvas canvas;
    PaintAppFrame(canvas.dc, ClientWidth, ClientHeight);
    BitBlt(target, 0, 0, ClientWidth, ClientHeight, canvas.dc, 0, 0, SRCCOPY);
  }
  for (auto _ : state) {
    Canvas canvas;
    PaintAppFrame(canvas.dc, ClientWidth, ClientHeight);
    BitBlt(target, 0, 0, ClientWidth, ClientHeight, canvas.dc, 0, 0, SRCCOPY);
    wt::AdvanceFakeTime(50);
  }
  w32::DestroySurfaceDc(target);
  cairo_surface_destroy(window);
  ClearFontCache();
}
BENCHMARK(BM_FullPaint)
    ->ArgNames({"page", "scale_percent"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {100, 150, 200}})
    ->Unit(benchmark::kMicrosecond);

// Copying a finished picture to the window: the paint's block copy.
void BM_Present(benchmark::State& state) {
  FreshState();
  HWND window = OpenWindow();
  {
    Canvas canvas;
    PaintAppFrame(canvas.dc, ClientWidth, ClientHeight);
    PAINTSTRUCT paint = {};
    HDC target = BeginPaint(window, &paint);
    for (auto _ : state) {
      BitBlt(target, 0, 0, ClientWidth, ClientHeight, canvas.dc, 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
  }
  wt::ResetLayer();
  ClearFontCache();
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

// The whole WM_PAINT of the real window procedure: off-screen bitmap,
// composing, block copy, clean-up.
void BM_PaintMessage(benchmark::State& state) {
  FreshState();
  wt::SetHeadlessScale(double(state.range(1)) / 100);
  HWND window = OpenWindow();
  SetUpPage(static_cast<Page>(state.range(0)));
  const Allocations allocations;
  for (auto _ : state) {
    InvalidateRect(window, nullptr, FALSE);
    wt::RunUntilIdle();
    wt::AdvanceFakeTime(50);
  }
  allocations.Report(state);
  wt::ResetLayer();
  ClearFontCache();
}
BENCHMARK(BM_PaintMessage)
    ->ArgNames({"page", "scale_percent"})
    ->ArgsProduct({{0, 2}, {100, 150, 200}})
    ->Unit(benchmark::kMicrosecond);

// The dashboard at rest: one paint a second, recorded, compared with the last
// and replayed where it differs (the seconds, the hand, the progress bar).
// With stepSeconds 0 nothing changes: record and compare alone.
void BM_SteadyPaint(benchmark::State& state) {
  FreshState();
  HWND window = OpenWindow();
  SetUpPage(Page::Dashboard);
  const int64_t step = state.range(0) * 1000;
  for (int warm = 0; warm < 3; ++warm) {
    InvalidateRect(window, nullptr, FALSE);
    wt::RunUntilIdle();
    wt::AdvanceFakeTime(1000);
  }
  const Allocations allocations;
  for (auto _ : state) {
    InvalidateRect(window, nullptr, FALSE);
    wt::RunUntilIdle();
    wt::SetFakeUtc(wt::FakeUtc() + step);
  }
  allocations.Report(state);
  wt::ResetLayer();
  ClearFontCache();
}
BENCHMARK(BM_SteadyPaint)->ArgName("step_seconds")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A tick on which nothing is due: no repaint, no alarm, no countdown end.
void BM_QuietTick(benchmark::State& state) {
  FreshState();
  HWND window = OpenWindow();
  SetUpPage(Page::Dashboard);
  gApp.countdown.running = false;
  SYSTEMTIME local = {};
  GetLocalTime(&local);
  gApp.lastPaintedSecond = local.wSecond;
  for (auto _ : state) MainWindowProc(window, WM_TIMER, 1, 0);
  wt::ResetLayer();
  ClearFontCache();
}
BENCHMARK(BM_QuietTick);

// A click that hits nothing walks every region of the alarms page.
void BM_ClickLookupMiss(benchmark::State& state) {
  FreshState();
  HWND window = OpenWindow();
  SetUpPage(Page::Alarms);
  InvalidateRect(window, nullptr, FALSE);
  wt::RunUntilIdle();
  const LPARAM nowhere = MAKELPARAM(ClientWidth - 2, ClientHeight - 2);
  for (auto _ : state) MainWindowProc(window, WM_LBUTTONDOWN, MK_LBUTTON, nowhere);
  state.counters["regions"] = static_cast<double>(gRender.hitRegions.size());
  wt::ResetLayer();
  ClearFontCache();
}
BENCHMARK(BM_ClickLookupMiss);

}  // namespace

BENCHMARK_MAIN();
