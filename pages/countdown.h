// Countdown page: presets, minute steps, start, pause, reset and completion.
#pragma once

#include "platform/win32.h"
#include "render/page_action.h"

struct CountdownState {
  bool running = false;            // counting now
  ULONGLONG remainingMs = 300000;  // paused: time left; running: time left at startTick
  ULONGLONG durationMs = 300000;   // what RESET restores and START reloads after the end
  ULONGLONG startTick = 0;         // tick at the last start or resume; meaningful while running
};

// Effects of Action::CountdownPreset to Action::CountdownReset.
void ApplyCountdownAction(CountdownState& cd, Action action, int32_t argument);
// First half of CheckTimers: finishes an expired countdown (beep and a box
// owned by `owner`); true when it did, after the box has closed.
bool CheckCountdown(CountdownState& cd, HWND owner);
void PaintCountdown(HDC dc, int W, int H, const CountdownState& cd);
