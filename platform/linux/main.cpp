// Process entry on Linux: the command line is not read, as on Windows the app
// ignores it.
#include <cstdlib>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/internal.h"
#include "platform/win32.h"

int main() {
  // Before anything else: a stop at any moment of the start ends it with 0.
  w32::desktop::CatchStopSignals();
  if (w32::desktop::Tracing()) w32::desktop::Trace("start", w32::desktop::WallMicros(), 0);
  w32::StartTextWarmUp();
  w32::StartZoneWarmUp();
  const int status =
      wWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<PWSTR>(L""), SW_SHOWDEFAULT);
  w32::EndZoneWarmUp();
  // The font thread must not be loading while the process tears down its
  // libraries: after a failed start it may still be.
  if (!w32::EndTextWarmUp()) std::_Exit(status);
  return status;
}
