/* What the two drawing floors share: a 1194 x 811 window, its background
 * colour, the box the time is drawn into and the font it is drawn with. */
#ifndef FLOOR_COMMON_H
#define FLOOR_COMMON_H

#include <X11/Xlib.h>
#include <pango/pangocairo.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum {
  WindowWidth = 1194,
  WindowHeight = 811,
  BoxLeft = 500,
  BoxTop = 180,
  BoxWidth = 300,
  BoxHeight = 80
};
static const uint32_t Background = 0x0f1218; /* the clock's card colour, 0xRRGGBB */
static const uint32_t Ink = 0xe9eef5;

static inline Window FloorWindow(Display* display) {
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, WindowWidth,
                                      WindowHeight, 0, 0, Background);
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  XMapWindow(display, window);
  XFlush(display);
  return window;
}

static inline PangoFontDescription* FloorFont(int pixels) {
  PangoFontDescription* font = pango_font_description_from_string("Open Sans Bold");
  pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
  return font;
}

static inline int64_t NowMs(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static inline void FillBox(uint8_t* pixels, int stride, uint32_t colour) {
  for (int y = 0; y < BoxHeight; ++y) {
    uint32_t* row = (uint32_t*)(pixels + (size_t)(BoxTop + y) * stride) + BoxLeft;
    for (int x = 0; x < BoxWidth; ++x) row[x] = colour;
  }
}

#endif
