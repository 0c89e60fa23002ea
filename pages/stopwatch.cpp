// Stopwatch page: elapsed time is always derived from the tick counter at the
// moment it is shown or acted on; nothing advances it periodically.
#include "pages/stopwatch.h"

#include <algorithm>

#include "render/kit.h"

namespace {

// Finished spans plus the current one: 5000 ms accumulated, started at tick 10000, gives 7500 at
// tick 12500. While paused, startTick is stale and must not be used.
ULONGLONG ElapsedAt(const StopwatchState& sw, ULONGLONG now) {
  return sw.running ? sw.accumulatedMs + (now - sw.startTick) : sw.accumulatedMs;
}

void StartOrPause(StopwatchState& sw, ULONGLONG now) {
  if (sw.running) {
    // Banks the current span, so the next start can overwrite startTick without losing time.
    sw.accumulatedMs += now - sw.startTick;
    sw.running = false;
  } else {
    sw.startTick = now;
    sw.running = true;
  }
}

// Row r counts down from the newest lap, so r must be below laps.size() or the index wraps;
// PaintLapHistory limits it.
void PaintLapRow(HDC dc, const StopwatchState& sw, int W, int r) {
  // With five laps, row 0 is index 4 and reads LAP 5.
  const size_t i = sw.laps.size() - 1 - static_cast<size_t>(r);
  const LONG rowTop = 464 + 46 * r;
  const LONG rowBottom = rowTop + 41;
  if (r % 2 == 0) {
    FillRoundPanel(dc, RECT{262, rowTop, W + 228, rowBottom}, ColorPanel, ColorPanel, 8);
  }
  WCHAR label[48] = {};
  FormatText(label, L"LAP %u", static_cast<unsigned>(i + 1));
  DrawLabel(dc, label, RECT{280, rowTop, 430, rowBottom}, 15, 600, ColorTextMuted, TextLeft);
  // Laps hold running totals, so a split is the difference to the lap before: totals 4000 and 9500
  // give 5500 for the second. Totals do not fall between resets, and a reset clears the list, so
  // the unsigned subtraction cannot wrap.
  const ULONGLONG split = i == 0 ? sw.laps[0] : sw.laps[i] - sw.laps[i - 1];
  WCHAR splitText[80] = {};
  FormatStopwatchTime(splitText, 80, split);
  DrawLabel(dc, splitText, RECT{W / 3 + 245, rowTop, W / 3 + 485, rowBottom}, 19, 600,
            ColorTextPrimary, TextLeft);
  WCHAR totalText[80] = {};
  FormatStopwatchTime(totalText, 80, sw.laps[i]);
  DrawLabel(dc, totalText, RECT{W - 30, rowTop, W + 210, rowBottom}, 17, 400, ColorAccentBright,
            TextRight);
}

void PaintLapHistory(HDC dc, const StopwatchState& sw, int W, int H) {
  FillRoundPanel(dc, RECT{245, 400, W + 245, H + 125}, ColorCard, ColorBorder, 18);
  DrawLabel(dc, L"LAP HISTORY  /  NEWEST FIRST", RECT{270, 418, W + 220, 444}, 13, 700,
            ColorAccentBright, TextLeft);
  if (sw.laps.empty()) {
    DrawLabel(dc, L"Start the stopwatch and press LAP to record splits.",
              RECT{270, 480, W + 220, 525}, 17, 400, ColorTextMuted, TextLeft);
    return;
  }
  // Counts whole rows of 46 pixels that fit: H = 700 gives 7. The minimum of one also keeps a
  // negative result, on a short page, out of the cast to size_t below.
  const int maxRows = std::max((H - 335) / 46, 1);
  // Laps beyond the last row are not drawn but stay recorded.
  const size_t rowCount = std::min(sw.laps.size(), static_cast<size_t>(maxRows));
  for (size_t r = 0; r < rowCount; ++r) PaintLapRow(dc, sw, W, static_cast<int>(r));
}

}  // namespace

void ApplyStopwatchAction(StopwatchState& sw, Action action, int32_t /*argument*/) {
  switch (action) {
    case Action::StopwatchStartPause: StartOrPause(sw, GetTickCount64()); break;
    case Action::StopwatchLap:
      // A press while paused is ignored, as it would only record the same total again.
      if (sw.running) sw.laps.push_back(ElapsedAt(sw, GetTickCount64()));
      break;
    case Action::StopwatchReset:
      // startTick may keep its old value, since the next start sets it before anything reads it.
      sw.running = false;
      sw.accumulatedMs = 0;
      sw.laps.clear();
      break;
    default: break;
  }
}

// Digits are cut off, not rounded: 3723450 ms reads 01:02:03.45. Hours are not wrapped at 24 and
// simply grow wider past 99.
void FormatStopwatchTime(WCHAR* buffer, size_t size, ULONGLONG ms) {
  FormatText(buffer, size, L"%02llu:%02llu:%02llu.%02llu", ms / 3600000ULL, (ms / 60000ULL) % 60ULL,
             (ms / 1000ULL) % 60ULL, (ms / 10ULL) % 100ULL);
}

void PaintStopwatch(HDC dc, int W, int H, const StopwatchState& sw) {
  const ULONGLONG elapsed = ElapsedAt(sw, GetTickCount64());
  const int displaySize = std::clamp(W / 11, 48, 89);
  // Three buttons of 160 and two gaps of 12 make 504, centred in the content that starts at 245.
  const LONG buttonLeft = (W - 504) / 2 + 245;

  FillRoundPanel(dc, RECT{245, 125, W + 245, 379}, ColorCard, ColorBorder, 20);
  DrawLabel(dc, L"ELAPSED TIME", RECT{271, 146, W + 219, 172}, 13, 700, ColorAccentBright,
            TextLeft);
  WCHAR display[80] = {};
  FormatStopwatchTime(display, 80, elapsed);
  DrawLabel(dc, display, RECT{275, 180, W + 215, 288}, displaySize, 700, ColorTextPrimary,
            TextCentered);
  DrawButton(dc, RECT{buttonLeft, 309, buttonLeft + 160, 356}, sw.running ? L"PAUSE" : L"START",
             Action::StopwatchStartPause, 0, true);
  DrawButton(dc, RECT{buttonLeft + 172, 309, buttonLeft + 332, 356}, L"LAP", Action::StopwatchLap,
             0, false);
  DrawButton(dc, RECT{buttonLeft + 344, 309, buttonLeft + 504, 356}, L"RESET",
             Action::StopwatchReset, 0, false);
  PaintLapHistory(dc, sw, W, H);
}
