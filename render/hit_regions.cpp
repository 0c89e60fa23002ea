/*
 * Records each region in gRender.hitRegions with its action as an integer.
 */
#include "render/hit_regions.h"

#include "render/kit.h"

void RegisterRegion(const RECT& rect, Action action, int32_t argument) {
  gRender.hitRegions.push_back({rect, static_cast<int32_t>(action), argument});
}
