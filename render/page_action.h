// The pages the window can show and everything a click can do: the codes the
// painters register and the app dispatches.
#pragma once

#include <cstdint>

// In sidebar order.
enum class Page : int32_t {
  Dashboard = 0,
  WorldClocks = 1,
  Stopwatch = 2,
  Countdown = 3,
  Alarms = 4,
  Calendar = 5,
};

constexpr int32_t PageCount = 6;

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
