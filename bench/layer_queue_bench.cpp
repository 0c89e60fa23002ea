// Costs of the window manager's own work per tick on the headless backend:
// one timer round trip through the queue, and a whole-window paint that
// copies a 1194 x 811 off-screen picture to the window in one block.
#include <benchmark/benchmark.h>

#include "platform/linux/testing/testing.h"
#include "platform/win32.h"

namespace {

bool paintOnTick = false;  // the tick invalidates, as a running stopwatch does

void PaintCopy(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window, &ps);
}

LRESULT CALLBACK BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (paintOnTick) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PAINT: PaintCopy(window); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND OpenWindow() {
  win32_testing::ResetLayer();
  win32_testing::UseHeadless();
  win32_testing::UseFakeClock(win32_testing::UtcMs(2026, 3, 5, 13), "UTC", 5000000);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = BenchProc;
  wc.lpszClassName = L"BenchWindow";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, L"BenchWindow", L"Bench", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 1210, 850, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetTimer(window, 1, 50, nullptr);
  return window;
}

void RunTicks(benchmark::State& state, bool paint) {
  paintOnTick = paint;
  HWND window = OpenWindow();
  for (auto _ : state) win32_testing::RunFor(50);
  state.counters["paints"] = win32_testing::PaintCount(window);
  win32_testing::ResetLayer();
}

void BM_TimerTickThroughTheQueue(benchmark::State& state) { RunTicks(state, false); }
void BM_TickWithWholeWindowPaint(benchmark::State& state) { RunTicks(state, true); }

BENCHMARK(BM_TimerTickThroughTheQueue);
BENCHMARK(BM_TickWithWholeWindowPaint);

}  // namespace

BENCHMARK_MAIN();
