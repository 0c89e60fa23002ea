// The frame every paint composes: background, sidebar, page header, page content.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// Left edge and top of the content area; its size is (w - 272) x (h - 152).
constexpr int32_t ContentLeft = 245;
constexpr int32_t ContentTop = 125;

// Empties the hit regions and paints the whole client area of w x h.
void PaintFrame(HDC dc, int32_t w, int32_t h);
// The left column for a client height h, with the six navigation regions.
void PaintSidebar(HDC dc, int32_t h);
