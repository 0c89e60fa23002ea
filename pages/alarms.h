// Alarms page: the editor, the list of daily alarms and their ringing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "render/page_action.h"

struct AlarmEntry {
  int32_t hour;          // 0 to 23
  int32_t minute;        // 0 to 59
  bool enabled;          // may ring; true when added
  int64_t lastFiredKey;  // MinuteKey of the minute it last rang; 0 when never
};

struct AlarmState {
  int32_t editorHour = 0;          // set at window creation to the next hour
  int32_t editorMinute = 0;        // set at window creation to the current minute
  std::vector<AlarmEntry> alarms;  // in the order added
  int32_t scrollOffset = 0;        // index shown in the first row; clamped by the painter
  // MinuteKey of the last minute whose due alarms have all been keyed, so
  // the ticks after it in that minute skip the walk; 0 after a change to the list.
  int64_t walkedKey = 0;
};

int64_t MinuteKey(const SYSTEMTIME& time);
// Start values of the editor from the local time at window creation.
void InitAlarmEditor(AlarmState& st, const SYSTEMTIME& local);
// Effects of Action::AlarmHourDown to Action::AlarmScroll.
void ApplyAlarmAction(AlarmState& st, Action action, int32_t argument);
// One wheel message on the Alarms page (delta > 0 scrolls up one row).
void ScrollAlarmsByWheel(AlarmState& st, int delta);
// Second half of CheckTimers: rings the alarms due in the minute of `now`
// (the local time), each with a box owned by `owner`. The list is walked
// once a minute, and again after it changed; the overload without a time
// reads the local time itself.
void CheckAlarms(AlarmState& st, HWND owner, const SYSTEMTIME& now);
void CheckAlarms(AlarmState& st, HWND owner);
// Clamps the scroll offset to the rows the list can show and keeps the clamped value.
void PaintAlarms(HDC dc, int W, int H, AlarmState& st, bool use24Hour);
