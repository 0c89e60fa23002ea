// Stopwatch page: elapsed time from the tick counter, pause, laps.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32.h"
#include "render/page_action.h"

struct StopwatchState {
  bool running = false;         // counting now
  ULONGLONG startTick = 0;      // tick at the last start or resume; meaningful while running
  ULONGLONG accumulatedMs = 0;  // finished running spans since the last reset
  std::vector<ULONGLONG> laps;  // total elapsed at each LAP, in order recorded
};

// Effects of Action::StopwatchStartPause, StopwatchLap and StopwatchReset.
void ApplyStopwatchAction(StopwatchState& sw, Action action, int32_t argument);
// "%02llu:%02llu:%02llu.%02llu" of a millisecond count.
void FormatStopwatchTime(WCHAR* buffer, size_t size, ULONGLONG ms);
void PaintStopwatch(HDC dc, int W, int H, const StopwatchState& sw);
