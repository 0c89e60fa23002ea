// Everything a click can do, and the one dispatcher that applies it.
#pragma once

#include <cstdint>

enum class Action : int32_t {
  SelectPage = 1,
  ToggleClockFormat = 2,
  ToggleAlwaysOnTop = 3,
  StopwatchStartPause = 4,
  StopwatchLap = 5,
  StopwatchReset = 6,
  CountdownPreset = 7,
  CountdownAddMinute = 8,
  CountdownSubtractMinute = 9,
  CountdownStartPause = 10,
  CountdownReset = 11,
  AlarmHourDown = 12,
  AlarmHourUp = 13,
  AlarmMinuteDown = 14,
  AlarmMinuteUp = 15,
  AlarmAdd = 16,
  AlarmToggle = 17,
  AlarmRemove = 18,
  AlarmScroll = 19,
  CalendarPrevMonth = 20,
  CalendarNextMonth = 21,
  CalendarToday = 22,
  CalendarSelectDay = 23,
};

// Applies one action to the app state, then invalidates the main window
// (also for an unknown code or an effect that changed nothing).
void HandleAction(int32_t action, int32_t argument);
