// Countdown page: the time left is derived from the tick counter whenever it
// is shown or acted on; nothing decrements it periodically.
#include "pages/countdown.h"

#include <algorithm>

#include "render/kit.h"

namespace {

constexpr ULONGLONG MinuteMs = 60000;
// The minute value itself travels as the button's action argument, so changing an entry here
// changes both the label and the duration it sets.
constexpr int32_t PresetMinutes[6] = {1, 5, 10, 25, 45, 60};

// While running, remainingMs stays frozen at its value from the start, and the elapsed ticks are
// taken off here. With 300000 ms left at tick 1000, a call at tick 61000 gives 240000.
ULONGLONG TimeLeftAt(const CountdownState& cd, ULONGLONG now) {
  if (!cd.running) return cd.remainingMs;
  const ULONGLONG e = now - cd.startTick;
  // The values are unsigned, so an overdue countdown must be caught before subtracting or it would
  // wrap to a huge time left.
  return e >= cd.remainingMs ? 0 : cd.remainingMs - e;
}

// Sets both values together, so a later RESET returns to this time and the progress bar starts
// full.
void SetDuration(CountdownState& cd, ULONGLONG ms) {
  cd.remainingMs = ms;
  cd.durationMs = ms;
}

void StartOrPause(CountdownState& cd, ULONGLONG now) {
  if (cd.running) {
    // Must come before running is cleared: TimeLeftAt returns remainingMs unchanged for a paused
    // countdown, and the time just run would be lost.
    cd.remainingMs = TimeLeftAt(cd, now);
    cd.running = false;
    return;
  }
  // START after the end reloads the last duration. If that is zero too, the countdown stays
  // paused.
  if (cd.remainingMs == 0) {
    cd.remainingMs = cd.durationMs;
    if (cd.remainingMs == 0) return;
  }
  cd.startTick = now;
  cd.running = true;
}

// Applies the effects that only a paused (or finished) countdown accepts.
void ApplyWhilePaused(CountdownState& cd, Action action, int32_t argument) {
  switch (action) {
    case Action::CountdownPreset:
      SetDuration(cd, static_cast<ULONGLONG>(static_cast<int64_t>(argument)) * MinuteMs);
      break;
    // Works from the time left, not the old duration: paused at 90000 ms of a five-minute run,
    // both values become 150000, and RESET then restores 150000.
    case Action::CountdownAddMinute: SetDuration(cd, cd.remainingMs + MinuteMs); break;
    case Action::CountdownSubtractMinute:
      // Less than a minute left goes to zero, since the unsigned subtraction would wrap.
      SetDuration(cd, cd.remainingMs < MinuteMs ? 0 : cd.remainingMs - MinuteMs);
      break;
    default: break;
  }
}

const WCHAR* StatusText(const CountdownState& cd, ULONGLONG left) {
  if (cd.running) return L"COUNTING DOWN";
  return left == 0 ? L"TIMER FINISHED" : L"READY WHEN YOU ARE";
}

void PaintProgress(HDC dc, const CountdownState& cd, ULONGLONG left, int W) {
  FillRoundPanel(dc, RECT{305, 397, W + 185, 409}, ColorBorder, ColorBorder, 8);
  // Avoids dividing by zero after the minus button has taken the duration to zero; the empty track
  // stays.
  if (cd.durationMs == 0) return;
  const double ratio = static_cast<double>(left) / static_cast<double>(cd.durationMs);
  // The track is W - 120 wide. For W = 920 and 150000 of 300000 ms left, the fill is 400 of 800
  // pixels, shrinking towards the left.
  const int fill = static_cast<int>(ratio * static_cast<double>(W - 120));
  if (fill > 0) FillRoundPanel(dc, RECT{305, 397, 305 + fill, 409}, ColorAccent, ColorAccent, 8);
}

void PaintPresets(HDC dc, const CountdownState& cd, int W) {
  DrawLabel(dc, L"QUICK PRESETS", RECT{305, 459, W + 185, 485}, 13, 700, ColorAccentBright,
            TextLeft);
  // Six buttons and five gaps of 9 span the same W - 120 as the progress track: W = 765 gives 100
  // each.
  const LONG presetWidth = (W - 165) / 6;
  for (int k = 0; k < 6; ++k) {
    const int32_t minutes = PresetMinutes[k];
    const LONG left = 305 + k * (presetWidth + 9);
    WCHAR label[40] = {};
    FormatText(label, L"%d MIN", minutes);
    // Compares the duration, not the time left, so a preset paused midway is still highlighted.
    const bool selected =
        !cd.running && cd.durationMs == static_cast<ULONGLONG>(minutes) * MinuteMs;
    DrawButton(dc, RECT{left, 495, left + presetWidth, 538}, label, Action::CountdownPreset,
               minutes, selected);
  }
}

void PaintControls(HDC dc, const CountdownState& cd, int W) {
  // Four buttons of 160 with three gaps of 12 make 676, centred in the content width; 245 is the
  // content's left edge.
  const LONG left = (W - 676) / 2 + 245;
  DrawButton(dc, RECT{left, 580, left + 160, 630}, L"- 1 MIN", Action::CountdownSubtractMinute, 0,
             false);
  DrawButton(dc, RECT{left + 172, 580, left + 332, 630}, L"+ 1 MIN", Action::CountdownAddMinute, 0,
             false);
  DrawButton(dc, RECT{left + 344, 580, left + 504, 630}, cd.running ? L"PAUSE" : L"START",
             Action::CountdownStartPause, 0, true);
  DrawButton(dc, RECT{left + 516, 580, left + 676, 630}, L"RESET", Action::CountdownReset, 0,
             false);
}

}  // namespace

// Start, pause and reset work in either state; the other actions are dropped while running,
// because they rewrite remainingMs, which must stay fixed between start and pause.
void ApplyCountdownAction(CountdownState& cd, Action action, int32_t argument) {
  switch (action) {
    case Action::CountdownStartPause: StartOrPause(cd, GetTickCount64()); break;
    case Action::CountdownReset:
      cd.remainingMs = cd.durationMs;
      cd.running = false;
      break;
    default:
      if (!cd.running) ApplyWhilePaused(cd, action, argument);
      break;
  }
}

bool CheckCountdown(CountdownState& cd, HWND owner) {
  if (!cd.running) return false;
  // The same limit at which TimeLeftAt reaches zero, so completion and the displayed time agree.
  if (GetTickCount64() - cd.startTick < cd.remainingMs) return false;
  // Recorded before the box opens: ticks keep arriving inside its modal loop.
  cd.running = false;
  // Zero here makes the page show the finished state and lets the next START reload durationMs.
  cd.remainingMs = 0;
  // Requested before the modal box, whose message loop can then repaint the page behind it.
  InvalidateRect(owner, nullptr, FALSE);
  MessageBeep(MB_ICONINFORMATION);
  MessageBoxW(owner, L"Your countdown has finished.", L"MarbelquistClock - Timer Complete",
              MB_OK | MB_ICONINFORMATION);
  return true;
}

void PaintCountdown(HDC dc, int W, int H, const CountdownState& cd) {
  // One tick reading feeds digits, status and bar, so they agree within a paint.
  const ULONGLONG left = TimeLeftAt(cd, GetTickCount64());
  const int displaySize = std::clamp(W / 9, 55, 102);

  FillRoundPanel(dc, RECT{245, 125, W + 245, H + 125}, ColorCard, ColorBorder, 20);
  DrawLabel(dc, L"COUNTDOWN TIMER", RECT{273, 147, W + 223, 173}, 13, 700, ColorAccentBright,
            TextLeft);
  WCHAR display[80] = {};
  // Fractions of a second are cut off, so the last 999 ms already read 00:00:00 while the
  // countdown still runs.
  FormatText(display, L"%02llu:%02llu:%02llu", left / 3600000ULL, (left / 60000ULL) % 60ULL,
             (left / 1000ULL) % 60ULL);
  DrawLabel(dc, display, RECT{280, 225, W + 210, 340}, displaySize, 700, ColorTextPrimary,
            TextCentered);
  DrawLabel(dc, StatusText(cd, left), RECT{280, 338, W + 210, 374}, 16, 600,
            cd.running ? ColorAccentBright : ColorTextMuted, TextCentered);
  PaintProgress(dc, cd, left, W);
  PaintPresets(dc, cd, W);
  PaintControls(dc, cd, W);
  // A short card would put the note over the control row; it then sits just below it.
  const LONG noteTop = std::max(H + 56, 630);
  DrawLabel(dc, L"Presets and adjustments are available while the countdown is paused.",
            RECT{285, noteTop, W + 205, noteTop + 37}, 14, 400, ColorTextMuted, TextCentered);
}
