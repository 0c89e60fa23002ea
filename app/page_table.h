// The six pages as the app shows them: header texts, painters bound to the
// app state, and the action codes each page answers.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "render/frame.h"

extern const PageTable AppPages;

// PaintFrame for the page shown now.
void PaintAppFrame(HDC dc, int32_t w, int32_t h);
