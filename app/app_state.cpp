/*
 * Defines the single global state and seeds the parts that depend on the window or the current
 * time.
 */
#include "app/app_state.h"

AppState gApp;

void InitAppState(HWND window) {
  gApp.mainWindow = window;
  SYSTEMTIME local = {};
  GetLocalTime(&local);
  InitCalendar(gApp.calendar, local);
  InitAlarmEditor(gApp.alarms, local);
  ResolveZones(gApp.zones);
}
