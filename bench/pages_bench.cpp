// Paint and tick costs of the stopwatch, countdown and alarm pages with long lists.
#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/page_table.h"
#include "platform/linux/testing/testing.h"
#include "render/kit.h"

namespace {

constexpr int ClientWidth = 1194;
constexpr int ClientHeight = 811;

void FreshState() {
  win32_testing::ResetLayer();
  win32_testing::UseHeadless();
  win32_testing::UseFakeClock(win32_testing::UtcMs(2026, 3, 5, 13, 5, 10), "UTC", 5000000);
  win32_testing::OverrideLocale("en_US");
  gApp = AppState{};
}

void PaintLoop(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, ClientWidth, ClientHeight);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  for (auto _ : state) {
    PaintAppFrame(dc, ClientWidth, ClientHeight);
    win32_testing::AdvanceFakeTime(50);
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ClearFontCache();
}

void BM_PaintStopwatchWithLaps(benchmark::State& state) {
  FreshState();
  gApp.currentPage = Page::Stopwatch;
  gApp.stopwatch.running = true;
  gApp.stopwatch.startTick = 1000;
  const auto laps = static_cast<ULONGLONG>(state.range(0));
  for (ULONGLONG i = 0; i < laps; ++i) gApp.stopwatch.laps.push_back(i * 370);
  PaintLoop(state);
}
BENCHMARK(BM_PaintStopwatchWithLaps)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PaintRunningCountdown(benchmark::State& state) {
  FreshState();
  gApp.currentPage = Page::Countdown;
  gApp.countdown.running = true;
  gApp.countdown.startTick = 5000000;
  gApp.countdown.remainingMs = gApp.countdown.durationMs = 1ULL << 40;
  PaintLoop(state);
}
BENCHMARK(BM_PaintRunningCountdown)->Unit(benchmark::kMicrosecond);

void FillAlarms(int count) {
  for (int i = 0; i < count; ++i) {
    // Even hours only: none is due at 13:05, so the walk visits all and rings none.
    gApp.alarms.alarms.push_back(AlarmEntry{(i % 12) * 2, i % 60, i % 3 != 0, 0});
  }
}

void BM_PaintAlarms(benchmark::State& state) {
  FreshState();
  gApp.currentPage = Page::Alarms;
  FillAlarms(static_cast<int>(state.range(0)));
  gApp.alarms.scrollOffset = static_cast<int32_t>(state.range(0) / 2);
  PaintLoop(state);
}
BENCHMARK(BM_PaintAlarms)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The tick's checks with a long list: within a minute already walked
// (new_minute:0), and as on the first tick of a minute (new_minute:1).
void BM_CheckTimers(benchmark::State& state) {
  FreshState();
  FillAlarms(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (state.range(1) != 0) gApp.alarms.walkedKey = 0;
    CheckCountdown(gApp.countdown, gApp.mainWindow);
    CheckAlarms(gApp.alarms, gApp.mainWindow);
  }
}
BENCHMARK(BM_CheckTimers)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"alarms", "new_minute"})
    ->Unit(benchmark::kMicrosecond);

// The window's tick on the real clock with nothing to paint: the dashboard
// shown, a stopwatch and a countdown running off their pages, ten alarms
// twelve hours away.
void BM_QuietTick(benchmark::State& state) {
  FreshState();
  win32_testing::UseRealClock();
  SYSTEMTIME start{};
  GetLocalTime(&start);
  for (int i = 0; i < 10; ++i) {
    gApp.alarms.alarms.push_back(AlarmEntry{(start.wHour + 12) % 24, i, true, 0});
  }
  gApp.stopwatch.running = true;
  gApp.stopwatch.startTick = GetTickCount64();
  gApp.countdown.running = true;
  gApp.countdown.startTick = GetTickCount64();
  gApp.countdown.remainingMs = 3600000;
  for (auto _ : state) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    gApp.lastPaintedSecond = local.wSecond;  // as the last repaint left it
    MainWindowProc(nullptr, WM_TIMER, 1, 0);
  }
}
BENCHMARK(BM_QuietTick);

}  // namespace

BENCHMARK_MAIN();
