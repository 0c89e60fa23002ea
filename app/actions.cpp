#include "app/actions.h"

#include "app/app_state.h"
#include "app/page_table.h"

namespace {

void ToggleAlwaysOnTop() {
  gApp.alwaysOnTop = !gApp.alwaysOnTop;
  // Only the z-order band changes; a failure leaves the flag flipped.
  HWND band = gApp.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST;
  SetWindowPos(gApp.mainWindow, band, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// True for the shell's own actions, which it applies itself.
bool ApplyShellAction(int32_t code, int32_t argument) {
  switch (static_cast<Action>(code)) {
    case Action::SelectPage: gApp.currentPage = static_cast<Page>(argument); return true;
    case Action::ToggleClockFormat: gApp.use24Hour = !gApp.use24Hour; return true;
    case Action::ToggleAlwaysOnTop: ToggleAlwaysOnTop(); return true;
    default: return false;
  }
}

// A code that no page answers is ignored.
void ApplyPageAction(int32_t code, int32_t argument) {
  for (const PageEntry& page : AppPages) {
    if (page.apply == nullptr) continue;
    if (code < static_cast<int32_t>(page.firstAction)) continue;
    if (code > static_cast<int32_t>(page.lastAction)) continue;
    page.apply(static_cast<Action>(code), argument);
    return;
  }
}

}  // namespace

void HandleAction(int32_t action, int32_t argument) {
  if (!ApplyShellAction(action, argument)) ApplyPageAction(action, argument);
  InvalidateRect(gApp.mainWindow, nullptr, FALSE);
}
