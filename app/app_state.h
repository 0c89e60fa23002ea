// The one state record, for the life of the process.
#pragma once

#include <cstdint>

#include "pages/alarms.h"
#include "pages/calendar.h"
#include "pages/countdown.h"
#include "pages/stopwatch.h"
#include "platform/win32.h"
#include "render/page_action.h"
#include "time/zone_table.h"

// The hit regions and the font cache are the kit's own (gRender, render/kit.h).
struct AppState {
  // ---- Shell ----
  Page currentPage = Page::Dashboard;  // page shown; starts on the dashboard
  bool use24Hour = false;              // clock format; starts 12-hour
  bool alwaysOnTop = false;            // topmost band; starts off
  HWND mainWindow = nullptr;           // set at WM_CREATE
  uint16_t lastPaintedSecond =
      0xFFFF;  // second of the last tick-driven repaint; matches none at start

  // ---- Pages ----
  ZoneTable zones;
  StopwatchState stopwatch;
  CountdownState countdown;
  AlarmState alarms;
  CalendarState calendar;
};

extern AppState gApp;

// The state part of WM_CREATE: the window, then the calendar and the alarm
// editor from one local-time reading, then the world zones.
void InitAppState(HWND window);
