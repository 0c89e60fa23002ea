// World clocks page: nine cards, eight cities and UTC, in zone-table order.
#pragma once

#include "platform/win32.h"
#include "time/zone_table.h"

// Paints the 3 x 3 grid of `zones` into the content area of W x H; registers no regions.
void PaintWorldClocks(HDC dc, int W, int H, const ZoneTable& zones, bool use24Hour);
