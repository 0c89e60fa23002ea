// Dashboard page: analog and digital clock, date, switches, UTC, year progress, shortcuts.
#pragma once

#include "platform/win32.h"

// Paints the page into the content area of W x H; registers five regions.
// The two switches show the clock format and the always-on-top band in force.
void PaintDashboard(HDC dc, int W, int H, bool use24Hour, bool alwaysOnTop);
