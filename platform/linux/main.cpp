// Process entry on Linux: the command line is not read, as on Windows the app
// ignores it.
#include "platform/linux/internal.h"
#include "platform/win32.h"

int main() {
  w32::StartTextWarmUp();
  return wWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<PWSTR>(L""), SW_SHOWDEFAULT);
}
