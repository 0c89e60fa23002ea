/* The smallest honest clock: a 1194 x 811 window on a MIT-SHM image that
 * wakes every 50 ms, as a 50 ms window timer does, and when the second has
 * changed draws the local time "HH:MM:SS" with Pango into a 300 x 80 box and
 * presents only that box. It waits for the server's completion before it
 * draws into the image again and puts the whole image back on an expose.
 * Runs until it is killed. */
#include "common.h"

#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL || !XShmQueryExtension(display)) {
    fprintf(stderr, "second_clock: no display with MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Window window = FloorWindow(display);
  GC gc = XCreateGC(display, window, 0, NULL);
  XShmSegmentInfo segment = {0};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, NULL,
                                  &segment, WindowWidth, WindowHeight);
  segment.shmid =
      shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height, IPC_CREAT | 0600);
  segment.shmaddr = image->data = shmat(segment.shmid, NULL, 0);
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, NULL);
  const int completion = XShmGetEventBase(display) + ShmCompletion;

  uint8_t* pixels = (uint8_t*)image->data;
  for (int y = 0; y < WindowHeight; ++y) {
    uint32_t* row = (uint32_t*)(pixels + (size_t)y * image->bytes_per_line);
    for (int x = 0; x < WindowWidth; ++x) row[x] = Background;
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels, CAIRO_FORMAT_RGB24, WindowWidth, WindowHeight, image->bytes_per_line);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = FloorFont(56);
  pango_layout_set_font_description(layout, font);

  struct pollfd watched = {ConnectionNumber(display), POLLIN, 0};
  time_t shown = -1;
  int pending = 0; /* a put the server has not finished reading */
  int exposed = 0;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == completion) pending = 0;
      if (event.type == Expose) exposed = 1;
    }
    const int64_t now = NowMs(CLOCK_REALTIME);
    const time_t second = (time_t)(now / 1000);
    if (!pending && (second != shown || exposed)) {
      int x = BoxLeft, y = BoxTop, w = BoxWidth, h = BoxHeight;
      if (second != shown) {
        struct tm parts;
        localtime_r(&second, &parts);
        char text[16];
        snprintf(text, sizeof text, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
        FillBox(pixels, image->bytes_per_line, Background);
        pango_layout_set_text(layout, text, -1);
        cairo_set_source_rgb(cr, ((Ink >> 16) & 255) / 255.0, ((Ink >> 8) & 255) / 255.0,
                             (Ink & 255) / 255.0);
        cairo_move_to(cr, BoxLeft + 10, BoxTop + 2);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
        shown = second;
      }
      if (exposed) x = 0, y = 0, w = WindowWidth, h = WindowHeight, exposed = 0;
      XShmPutImage(display, window, gc, image, x, y, x, y, (unsigned)w, (unsigned)h, True);
      XFlush(display);
      pending = 1;
    }
    const int untilNext = 50 - (int)(NowMs(CLOCK_MONOTONIC) % 50);
    /* Xlib may have read events while it wrote: never wait on those. */
    if (QLength(display) == 0) poll(&watched, 1, untilNext);
  }
}
