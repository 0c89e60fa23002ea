// PaintFrame at the start size (1194 x 811) for every page, headless on the
// fake clock, with a stopwatch of 20 laps, 50 alarms and a running countdown.
#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "platform/linux/testing.h"
#include "render/frame.h"
#include "render/kit.h"

namespace {

namespace wt = win32_testing;

void Prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  wt::UseHeadless();
  wt::OverrideLocale("en_US");
  wt::UseFakeClock(wt::UtcMs(2026, 7, 15, 10, 20, 30), "Europe/Berlin", 5000000);
  SYSTEMTIME local = {};
  GetLocalTime(&local);
  InitCalendar(local);
  InitAlarmEditor(local);
  ResolveZones();
  gApp.stopwatch.running = true;
  gApp.stopwatch.startTick = wt::FakeTick() - 754321;
  for (int i = 0; i < 20; ++i) gApp.stopwatch.laps.push_back(30000ull * (i + 1) + 17 * i);
  for (int i = 0; i < 50; ++i) {
    gApp.alarms.alarms.push_back({(i * 7) % 24, (i * 13) % 60, i % 3 != 0, 0});
  }
  gApp.countdown.running = true;
  gApp.countdown.remainingMs = 1500000;
  gApp.countdown.startTick = wt::FakeTick();
}

void BM_PaintFrame(benchmark::State& state) {
  Prepare();
  gApp.currentPage = static_cast<Page>(state.range(0));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 1194, 811);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  PaintFrame(dc, 1194, 811);  // the first frame creates the fonts
  for (auto _ : state) {
    PaintFrame(dc, 1194, 811);
    wt::AdvanceFakeTime(50);
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// page: 0 dashboard, 1 world clocks, 2 stopwatch, 3 countdown, 4 alarms, 5 calendar.
void PageArguments(benchmark::internal::Benchmark* b) {
  for (int page = 0; page < 6; ++page) b->Arg(page);
  b->ArgName("page")->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_PaintFrame)->Apply(PageArguments);

}  // namespace

BENCHMARK_MAIN();
