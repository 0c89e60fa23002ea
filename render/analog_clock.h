// The dashboard's analog clock face: bezel, 60 ticks, three hands, centre cap.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Paints the face of radius R around (cx, cy) for the time of day in `time`
// (hour, minute, second, milliseconds; the date is ignored). Leaves the DC as found.
void DrawAnalogClock(HDC dc, int32_t cx, int32_t cy, int32_t radius, const SYSTEMTIME& time);
