// The frame every paint composes: background, sidebar, page header, page content.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "render/page_action.h"

// Left edge and top of the content area; its size is (w - 272) x (h - 152).
constexpr int32_t ContentLeft = 245;
constexpr int32_t ContentTop = 125;

// Draws a page's content area of W x H in client coordinates.
using PagePainter = void (*)(HDC dc, int W, int H);
// Applies one of the page's actions to its state.
using PageEffect = void (*)(Action action, int32_t argument);

// One page: what the frame shows of it and the click codes it answers.
struct PageEntry {
  const WCHAR* title;     // header, and the navigation entry's label
  const WCHAR* subtitle;  // under the header
  PagePainter paint;
  Action firstAction;  // the page's codes are firstAction to lastAction
  Action lastAction;
  PageEffect apply;  // null for a page with no actions of its own
};

// The six pages in Page order.
using PageTable = PageEntry[PageCount];

// Empties the hit regions and paints the whole client area of w x h with
// `current` taken from `pages`.
void PaintFrame(HDC dc, int32_t w, int32_t h, const PageTable& pages, Page current);
// The left column for a client height h, with the six navigation regions.
void PaintSidebar(HDC dc, int32_t h, const PageTable& pages, Page current);
