// Dashboard page: analog and digital clock, date, switches, UTC, year progress, shortcuts.
#pragma once

#include "platform/win32.h"

// Paints the page into the content area of W x H; registers five regions.
void PaintDashboard(HDC dc, int W, int H);
