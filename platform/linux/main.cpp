// Process entry on Linux: the command line is not read, as on Windows the app
// ignores it.
#include "platform/win32.h"

int main() { return wWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<PWSTR>(L""), SW_SHOWDEFAULT); }
