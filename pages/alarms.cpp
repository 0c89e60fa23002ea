// Alarms page: the editor, the daily alarm list, its scrolling and ringing.
#include "pages/alarms.h"

#include <algorithm>

#include "render/kit.h"
#include "time/calendar_math.h"
#include "time/clock_format.h"

namespace {

// Toggle and remove carry the index a button had when it was drawn, so it is checked against the
// list as it is now. An empty list rejects every index.
bool IsIndex(const AlarmState& st, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < st.alarms.size();
}

// Only the lower bound is kept here. The upper one depends on the page height, so the offset may
// pass the end of the list until PaintList clamps it.
void Scroll(AlarmState& st, int32_t delta) {
  st.scrollOffset = std::max(st.scrollOffset + delta, 0);
}

void PaintEditor(HDC dc, const AlarmState& st, int W) {
  // The card runs from 245 to W + 245, so offsets from e keep the digits and step buttons in place
  // relative to its middle when the width changes, while those from W follow its right edge.
  const LONG e = W / 2;
  FillRoundPanel(dc, RECT{245, 125, W + 245, 335}, ColorCard, ColorBorder, 18);
  DrawLabel(dc, L"CREATE DAILY ALARM", RECT{270, 143, W + 220, 169}, 13, 700, ColorAccentBright,
            TextLeft);
  WCHAR hour[12] = {};
  FormatText(hour, L"%02d", st.editorHour);
  DrawLabel(dc, hour, RECT{e + 89, 182, e + 214, 262}, 57, 700, ColorTextPrimary, TextCentered);
  DrawLabel(dc, L":", RECT{e + 216, 182, e + 250, 262}, 48, 700, ColorAccentBright, TextCentered);
  WCHAR minute[12] = {};
  FormatText(minute, L"%02d", st.editorMinute);
  DrawLabel(dc, minute, RECT{e + 253, 182, e + 378, 262}, 57, 700, ColorTextPrimary, TextCentered);
  DrawButton(dc, RECT{e + 75, 267, e + 149, 308}, L"H -", Action::AlarmHourDown, 0, false);
  DrawButton(dc, RECT{e + 157, 267, e + 231, 308}, L"H +", Action::AlarmHourUp, 0, false);
  DrawButton(dc, RECT{e + 239, 267, e + 313, 308}, L"M -", Action::AlarmMinuteDown, 0, false);
  DrawButton(dc, RECT{e + 321, 267, e + 395, 308}, L"M +", Action::AlarmMinuteUp, 0, false);
  DrawButton(dc, RECT{W + 62, 275, W + 219, 317}, L"ADD ALARM", Action::AlarmAdd, 0, true);
}

// idx is the position in the list, not on the screen; both buttons carry it back to
// ApplyAlarmAction. y is the top of the buttons: the panel reaches from y - 9 to y + 50, which
// leaves a gap of 7 in the row step of 66.
void PaintRow(HDC dc, const AlarmEntry& alarm, int32_t idx, LONG y, int W, bool use24Hour) {
  const LONG e = W / 2;
  FillRoundPanel(dc, RECT{262, y - 9, W + 228, y + 50}, ColorPanel, ColorPanel, 10);
  WCHAR time[32] = {};
  FormatText(time, L"%02d:%02d", DisplayHour(alarm.hour, use24Hour), alarm.minute);
  DrawLabel(dc, time, RECT{279, y - 9, 429, y + 50}, 29, 700,
            alarm.enabled ? ColorTextPrimary : ColorTextMuted, TextLeft);
  if (!use24Hour) {
    DrawLabel(dc, DayHalf(alarm.hour, use24Hour), RECT{425, y - 9, 478, y + 50}, 13, 600,
              ColorTextMuted, TextLeft);
  }
  DrawLabel(dc, L"REPEATS DAILY", RECT{e + 165, y - 9, e + 330, y + 50}, 13, 400, ColorTextMuted,
            TextLeft);
  DrawButton(dc, RECT{W + 9, y, W + 116, y + 41}, alarm.enabled ? L"ON" : L"OFF",
             Action::AlarmToggle, idx, alarm.enabled);
  DrawButton(dc, RECT{W + 127, y, W + 221, y + 41}, L"REMOVE", Action::AlarmRemove, idx, false);
}

void PaintList(HDC dc, AlarmState& st, int W, int H, bool use24Hour) {
  const int32_t count = static_cast<int32_t>(st.alarms.size());
  // With H = 686 this gives 381 / 66 = 5 rows, so 12 alarms have a largest offset of 7. A very low
  // page still gets one row.
  const int32_t visibleRows = std::max((H - 305) / 66, 1);
  const int32_t largestOffset = std::max(count - visibleRows, 0);
  // The clamped value is stored, not just used: an offset of 9 becomes 7 in that example, so the
  // next UP moves the list at once. This also pulls the offset back after alarms were removed.
  st.scrollOffset = st.scrollOffset < 0 ? 0 : std::min(st.scrollOffset, largestOffset);
  for (int32_t i = 0; i < visibleRows && st.scrollOffset + i < count; ++i) {
    const int32_t idx = st.scrollOffset + i;
    PaintRow(dc, st.alarms[static_cast<size_t>(idx)], idx, 424 + 66 * i, W, use24Hour);
  }
  // The argument is the step that Scroll adds to the offset, not an alarm's index.
  if (largestOffset > 0) {
    DrawButton(dc, RECT{W + 87, 367, W + 144, 401}, L"UP", Action::AlarmScroll, -1, false);
    DrawButton(dc, RECT{W + 154, 367, W + 220, 401}, L"DOWN", Action::AlarmScroll, 1, false);
  }
}

// Returns only when the box is closed, and messages are dispatched meanwhile. The time comes by
// value, so changes to the list cannot touch it.
void Ring(HWND owner, int32_t hour, int32_t minute) {
  WCHAR text[160] = {};
  FormatText(text, L"Your daily %02d:%02d alarm is ringing.", hour, minute);
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBoxW(owner, text, L"MarbelquistClock - Alarm", MB_ICONINFORMATION);
}

}  // namespace

// Packs year, day of year, hour and minute into decimal fields too wide to overlap. Year 2026, day
// 64, 13:05 gives 20260064, then 2026006413, then 202600641306, the last field being the minute
// plus one. This needs 64 bits, and a real time never yields 0, which is left to mean "never".
int64_t MinuteKey(const SYSTEMTIME& time) {
  const int64_t day = DayOfYear(time.wYear, time.wMonth, time.wDay);
  return ((int64_t{time.wYear} * 10000 + day) * 100 + time.wHour) * 100 + time.wMinute + 1;
}

void InitAlarmEditor(AlarmState& st, const SYSTEMTIME& local) {
  st.editorHour = (local.wHour + 1) % 24;
  st.editorMinute = local.wMinute;
}

void ApplyAlarmAction(AlarmState& st, Action action, int32_t argument) {
  // A new or re-enabled alarm may be due in the minute already walked.
  if (action == Action::AlarmAdd || action == Action::AlarmToggle ||
      action == Action::AlarmRemove) {
    // Zero equals no real key, so the next CheckAlarms walks again. Alarms that already rang in
    // this minute stay quiet through their own lastFiredKey, even when switched off and on.
    st.walkedKey = 0;
  }
  switch (action) {
    // Adding 23 instead of subtracting 1 keeps the left side of % from going negative: 0 becomes
    // 23. The minutes do the same with 59.
    case Action::AlarmHourDown: st.editorHour = (st.editorHour + 23) % 24; break;
    case Action::AlarmHourUp: st.editorHour = (st.editorHour + 1) % 24; break;
    case Action::AlarmMinuteDown: st.editorMinute = (st.editorMinute + 59) % 60; break;
    case Action::AlarmMinuteUp: st.editorMinute = (st.editorMinute + 1) % 60; break;
    case Action::AlarmAdd:
      st.alarms.push_back(AlarmEntry{st.editorHour, st.editorMinute, true, 0});
      break;
    case Action::AlarmToggle:
      if (IsIndex(st, argument)) {
        AlarmEntry& alarm = st.alarms[static_cast<size_t>(argument)];
        alarm.enabled = !alarm.enabled;
      }
      break;
    case Action::AlarmRemove:
      if (IsIndex(st, argument)) st.alarms.erase(st.alarms.begin() + argument);
      break;
    case Action::AlarmScroll: Scroll(st, argument); break;
    default: break;
  }
}

void ScrollAlarmsByWheel(AlarmState& st, int delta) { Scroll(st, delta > 0 ? -1 : 1); }

void CheckAlarms(AlarmState& st, HWND owner) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  CheckAlarms(st, owner, now);
}

// walkedKey skips the whole walk, lastFiredKey a single alarm. With two alarms due, the first
// one's box lets a nested tick in; that tick skips the first, rings the second and finishes the
// walk, and the outer loop then finds nothing left to ring.
void CheckAlarms(AlarmState& st, HWND owner, const SYSTEMTIME& now) {
  const int64_t key = MinuteKey(now);
  if (key == st.walkedKey) return;  // everything due in this minute has rung
  // By index, re-reading the length: a box's modal loop runs nested ticks,
  // which walk the list themselves until a walk of this minute has finished.
  for (size_t i = 0; i < st.alarms.size(); ++i) {
    AlarmEntry& alarm = st.alarms[i];
    if (!alarm.enabled || alarm.hour != now.wHour || alarm.minute != now.wMinute ||
        alarm.lastFiredKey == key) {
      continue;
    }
    alarm.lastFiredKey = key;  // before the box, so nested ticks skip it
    // The reference must not be used after this call: actions handled while the box is open can
    // add or remove entries and so move the vector's storage.
    Ring(owner, alarm.hour, alarm.minute);
  }
  // If the box stayed open into a later minute, this stores the older key. The next tick then
  // walks the current minute again, and lastFiredKey prevents a second ring.
  st.walkedKey = key;
}

void PaintAlarms(HDC dc, int W, int H, AlarmState& st, bool use24Hour) {
  PaintEditor(dc, st, W);
  FillRoundPanel(dc, RECT{245, 354, W + 245, H + 125}, ColorCard, ColorBorder, 18);
  DrawLabel(dc, L"DAILY ALARMS  /  ACTIVE WHILE THIS APP IS OPEN", RECT{269, 370, W + 221, 396}, 13,
            700, ColorAccentBright, TextLeft);
  if (st.alarms.empty()) {
    DrawLabel(dc, L"No alarms yet. Select a time above and press ADD ALARM.",
              RECT{272, 437, W + 218, 479}, 17, 400, ColorTextMuted, TextLeft);
    return;
  }
  PaintList(dc, st, W, H, use24Hour);
}
