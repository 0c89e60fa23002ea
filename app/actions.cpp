#include "app/actions.h"

#include "app/app_state.h"

namespace {

void ToggleAlwaysOnTop() {
  gApp.alwaysOnTop = !gApp.alwaysOnTop;
  // Only the z-order band changes; a failure leaves the flag flipped.
  HWND band = gApp.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST;
  SetWindowPos(gApp.mainWindow, band, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ApplyAction(int32_t code, int32_t argument) {
  if (code < 1 || code > 23) return;
  Action action = static_cast<Action>(code);
  switch (action) {
    case Action::SelectPage: gApp.currentPage = static_cast<Page>(argument); return;
    case Action::ToggleClockFormat: gApp.use24Hour = !gApp.use24Hour; return;
    case Action::ToggleAlwaysOnTop: ToggleAlwaysOnTop(); return;
    default: break;
  }
  if (code <= static_cast<int32_t>(Action::StopwatchReset)) {
    ApplyStopwatchAction(action, argument);
  } else if (code <= static_cast<int32_t>(Action::CountdownReset)) {
    ApplyCountdownAction(action, argument);
  } else if (code <= static_cast<int32_t>(Action::AlarmScroll)) {
    ApplyAlarmAction(action, argument);
  } else {
    ApplyCalendarAction(action, argument);
  }
}

}  // namespace

void HandleAction(int32_t action, int32_t argument) {
  ApplyAction(action, argument);
  InvalidateRect(gApp.mainWindow, nullptr, FALSE);
}
