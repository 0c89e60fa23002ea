// Countdown page: presets, minute steps, start, pause, reset and completion.
#pragma once

#include "app/actions.h"
#include "platform/win32.h"

struct CountdownState {
  bool running = false;             // counting now
  ULONGLONG remainingMs = 300000;   // paused: time left; running: time left at startTick
  ULONGLONG durationMs = 300000;    // what RESET restores and START reloads after the end
  ULONGLONG startTick = 0;          // tick at the last start or resume; meaningful while running
};

// Effects of Action::CountdownPreset to Action::CountdownReset.
void ApplyCountdownAction(Action action, int32_t argument);
// First half of CheckTimers: finishes an expired countdown (beep and box).
void CheckCountdown();
void PaintCountdown(HDC dc, int W, int H);
