// The main window: its class, its creation and its window procedure.
#pragma once

#include "platform/win32.h"

// Registers "MarbelquistClockWindow" with MainWindowProc; false on failure.
bool RegisterMainWindowClass(HINSTANCE instance);
// Creates the 1210 x 850 main window (WM_CREATE runs inside); null on failure.
HWND CreateMainWindow(HINSTANCE instance);
// Runs the message loop until quit; the exit code (1 when GetMessageW fails).
int RunMessageLoop();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The tick's second half: countdown completion first, then the alarms, in
// the minute of `local`, the tick's own reading of the local time (read
// again when the countdown's box held the tick up). The overload without a
// time reads it itself.
void CheckTimers(const SYSTEMTIME& local);
void CheckTimers();
