/* The floor of a running stopwatch: the same window drawing "HH:MM:SS.cc"
 * of the time since it started every 50 ms into the 300 x 80 box, from 12
 * glyph masks (the digits, ':' and '.') rendered with Pango once at start,
 * and presenting only the box with XPutImage. Runs until it is killed. */
#include <X11/Xutil.h>
#include <poll.h>
#include <string.h>

#include "common.h"

enum { Glyphs = 12, GlyphPixels = 40 };
/* A glyph's index is its character's position here, so ':' is 10 and '.' is 11. The extra element
   holds the terminating zero that strchr needs. */
static const char GlyphChars[Glyphs + 1] = "0123456789:.";

typedef struct {
  uint8_t* alpha; /* BoxHeight rows of `width` coverage values */
  int width;      /* the advance: the mask spans it */
} Glyph;

/* Draws one character into an 8-bit coverage mask as wide as its advance and copies it out. The
   caller owns the returned buffer, which stays in use for the life of the process. */
static Glyph MakeGlyph(PangoLayout* layout, char c) {
  char text[2] = {c, 0};
  pango_layout_set_text(layout, text, 1);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, NULL, &logical);
  Glyph g = {NULL, logical.width};
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, g.width, BoxHeight);
  cairo_t* cr = cairo_create(mask);
  cairo_move_to(cr, 0, (BoxHeight - logical.height) / 2);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  /* Cairo requires a flush before the surface's pixels are read directly. */
  cairo_surface_flush(mask);
  g.alpha = malloc((size_t)g.width * BoxHeight);
  const int stride = cairo_image_surface_get_stride(mask);
  /* Cairo pads its rows, so they are copied one by one: a mask 22 wide has a stride of 24, and the
     copy packs it to 22. */
  for (int y = 0; y < BoxHeight; ++y)
    memcpy(g.alpha + (size_t)y * g.width, cairo_image_surface_get_data(mask) + (size_t)y * stride,
           (size_t)g.width);
  cairo_surface_destroy(mask);
  return g;
}

/* Blends each 8-bit channel by coverage a; adding 127 rounds to the nearest value. For the lowest
   channel of Ink over Background at a = 128: (24 * 127 + 245 * 128 + 127) / 255 = 135. */
static uint32_t Mix(uint32_t under, uint32_t over, unsigned a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned u = (under >> shift) & 255, o = (over >> shift) & 255;
    out |= ((u * (255 - a) + o * a + 127) / 255) << shift;
  }
  return out;
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "frame_clock: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Window window = FloorWindow(display);
  GC gc = XCreateGC(display, window, 0, NULL);

  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* scratchCr = cairo_create(scratch);
  PangoLayout* layout = pango_cairo_create_layout(scratchCr);
  PangoFontDescription* font = FloorFont(GlyphPixels);
  pango_layout_set_font_description(layout, font);
  Glyph glyphs[Glyphs];
  for (int i = 0; i < Glyphs; ++i) glyphs[i] = MakeGlyph(layout, GlyphChars[i]);

  const int stride = BoxWidth * 4;
  uint8_t* box = calloc((size_t)stride, BoxHeight);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, (char*)box,
                               BoxWidth, BoxHeight, 32, stride);
  /* FillBox addresses a whole window: point it back at the box's origin. */
  uint8_t* origin = box - (size_t)BoxTop * stride - (size_t)BoxLeft * 4;

  struct pollfd watched = {ConnectionNumber(display), POLLIN, 0};
  const int64_t start = NowMs(CLOCK_MONOTONIC);
  for (;;) {
    /* Events are read only to empty the queue. An expose needs no handling of its own, as the box
       is presented again on each pass. */
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    const int64_t t = NowMs(CLOCK_MONOTONIC) - start;
    char text[48];
    /* Hours wrap to 00 after 99. For t = 3725678 the text is "01:02:05.67". */
    snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", (long long)(t / 3600000 % 100),
             (long long)(t / 60000 % 60), (long long)(t / 1000 % 60), (long long)(t / 10 % 100));
    /* Mix blends over what is already in the box, so the previous frame must be cleared first. */
    FillBox(origin, stride, Background);
    int x = 10;
    for (const char* c = text; *c != 0; ++c) {
      const Glyph* g = &glyphs[strchr(GlyphChars, *c) - GlyphChars];
      for (int y = 0; y < BoxHeight; ++y) {
        uint32_t* row = (uint32_t*)(box + (size_t)y * stride);
        const uint8_t* a = g->alpha + (size_t)y * g->width;
        /* Stops at the right edge of the box, as a wider text would otherwise run into the next
           pixel row. */
        for (int i = 0; i < g->width && x + i < BoxWidth; ++i)
          if (a[i] != 0) row[x + i] = Mix(row[x + i], Ink, a[i]);
      }
      x += g->width;
    }
    XPutImage(display, window, gc, image, 0, 0, BoxLeft, BoxTop, BoxWidth, BoxHeight);
    XFlush(display);
    /* Waits for the next multiple of 50 ms since the start, so drawing time does not add up to
       drift: at 130 ms the wait is 20, at exactly 150 ms it is 50. */
    const int64_t next = 50 - (NowMs(CLOCK_MONOTONIC) - start) % 50;
    /* Events Xlib has already read into its queue would not wake poll, so it waits only when that
       queue is empty. An arriving event ends the wait early and brings an extra frame. */
    if (QLength(display) == 0) poll(&watched, 1, (int)next);
  }
}
