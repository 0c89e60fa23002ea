// The one state record, for the life of the process.
#pragma once

#include <cstdint>

#include "app/hit_regions.h"
#include "pages/alarms.h"
#include "pages/calendar.h"
#include "pages/countdown.h"
#include "pages/stopwatch.h"
#include "platform/win32.h"
#include "render/kit.h"
#include "time/zone_table.h"

enum class Page : int32_t {
  Dashboard = 0,
  WorldClocks = 1,
  Stopwatch = 2,
  Countdown = 3,
  Alarms = 4,
  Calendar = 5,
};

struct AppState {
  // ---- Shell ----
  Page currentPage = Page::Dashboard;  // page shown; starts on the dashboard
  bool use24Hour = false;              // clock format; starts 12-hour
  bool alwaysOnTop = false;            // topmost band; starts off
  HWND mainWindow = nullptr;           // set at WM_CREATE
  uint16_t lastPaintedSecond = 0xFFFF; // second of the last tick-driven repaint; matches none at start

  // ---- Rendering ----
  HitRegionList hitRegions;            // regions of the last completed paint
  FontCache fonts;                     // one font per (size, weight), until WM_DESTROY

  // ---- Pages ----
  ZoneTable zones;
  StopwatchState stopwatch;
  CountdownState countdown;
  AlarmState alarms;
  CalendarState calendar;
};

extern AppState gApp;
