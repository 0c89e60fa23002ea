/*
 * Appends clickable rectangles in call order, each with its action code and argument.
 */
#include "app/hit_regions.h"

#include "app/app_state.h"

void RegisterRegion(const RECT& rect, Action action, int32_t argument) {
  gApp.hitRegions.push_back({rect, static_cast<int32_t>(action), argument});
}
