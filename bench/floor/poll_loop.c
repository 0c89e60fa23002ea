/* The floor under any X client that wakes every 50 ms: a mapped window and a
 * loop that only polls the connection with a 50 ms timeout and drains what
 * arrived. Draws nothing. Runs until it is killed. */
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "poll_loop: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1194, 811, 0, 0,
                                      BlackPixel(display, screen));
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  XMapWindow(display, window);
  XFlush(display);
  struct pollfd watched = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    poll(&watched, 1, 50);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
}
