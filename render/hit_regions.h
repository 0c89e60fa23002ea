// Clickable rectangles, registered by the painters while they draw.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "render/page_action.h"

struct HitRegion {
  RECT rect;         // client pixels; left and top inside, right and bottom outside
  int32_t action;    // an Action code
  int32_t argument;  // page index, minutes, alarm index, row delta or day; 0 when unused
};

// Registration order is drawing order; emptied (storage kept) by PaintFrame.
using HitRegionList = std::vector<HitRegion>;

// Appends a region to the list of the paint in progress.
void RegisterRegion(const RECT& rect, Action action, int32_t argument);
