// The X11 backend: one top-level X window per layer window, through Xlib.
//
// Implements: the connection (DISPLAY, given up with one line after 30 s
// without an answer; any TrueColor visual of 16 to 32 bits, x11_pixels.cpp;
// the desktop's scale, a fraction or not: MARBELQUIST_SCALE, else
// GDK_SCALE, else Xft/DPI from an XSETTINGS manager, else Xft.dpi, / 96,
// else 1, followed while the clock runs unless the environment fixed it;
// sizes and positions round(x * s) and input the logical pixel shown there,
// scale.h);
// windows created, shown (a message box that opens while the user is in
// another program asks for attention and takes no focus), hidden,
// minimised, restored, moved and resized; the backend table. Events and
// waiting are in x11_events.cpp, hints in x11_hints.cpp, pictures in
// x11_present.cpp.
// Limits: one display, one screen; no cursor shapes or maximise of our own.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/x11_internal.h"
#include "platform/linux/scale.h"

namespace w32::x11 {

X11State& State() {
  static X11State state;
  return state;
}

XWin* Native(const Window& w) { return static_cast<XWin*>(w.native); }

XWin* FindByXId(::Window id) {
  for (const auto& [key, w] : WindowTable()) {
    if (XWin* x = Native(*w); x && x->id == id) return x;
  }
  return nullptr;
}

int ToDevice(int logical) { return DeviceLength(logical, State().scale); }
int ToLogical(int device) { return LogicalLength(device, State().scale); }

namespace {

Display* XDisplay() { return State().display; }

// ---- Connection ----------------------------------------------------------------------
// Errors come late and name requests that raced with the server (a window
// already gone, a focus that could not be given): none of them is a reason
// to end the clock, so they are only noted.
int OnError(Display*, XErrorEvent* error) {
  State().lastError = error->error_code;
  return 0;
}

int OnConnectionLost(Display*) {
  std::fprintf(stderr, "%s: lost the connection to the X server\n", program_invocation_short_name);
  _exit(1);
}

int BitsPerPixel(int depth) {
  int count = 0, bits = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(XDisplay(), &count);
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return bits;
}

std::string DisplayName() {
  const char* name = std::getenv("DISPLAY");
  return name ? name : "";
}

// Paints draw in x8r8g8b8; any TrueColor visual of 16 to 32 bits a pixel
// takes them, converted at present where it holds them otherwise.
bool PickVisual() {
  X11State& s = State();
  XVisualInfo wanted{};
  wanted.screen = s.screen;
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(XDisplay(), VisualScreenMask, &wanted, &count);
  const int chosen =
      ChooseVisual(visuals, visuals ? count : 0,
                   XVisualIDFromVisual(DefaultVisual(XDisplay(), s.screen)), BitsPerPixel);
  if (chosen < 0) {
    if (visuals) XFree(visuals);
    s.problem = "display '" + DisplayName() + "' has no TrueColor visual of 16 to 32 bits (X11)";
    return false;
  }
  const XVisualInfo& v = visuals[chosen];
  s.visual = v.visual;
  s.depth = v.depth;
  s.format = FormatOf(v.red_mask, v.green_mask, v.blue_mask, BitsPerPixel(v.depth) / 8);
  s.colormap = v.visual == DefaultVisual(XDisplay(), s.screen)
                   ? DefaultColormap(XDisplay(), s.screen)
                   : XCreateColormap(XDisplay(), s.root, v.visual, AllocNone);
  XFree(visuals);
  return true;
}

// A display that accepts the connection and never answers would hold the
// start for ever: after a while one line says so, and later the clock gives
// up. An alarm, since Xlib's connect cannot be given a limit; its handler
// only writes and ends.
constexpr unsigned kPatienceSeconds[2] = {5, 25};
char gWaitingLine[512];
char gGiveUpLine[512];
volatile sig_atomic_t gAlarms = 0;

void OnConnectAlarm(int) {
  const sig_atomic_t seen = gAlarms;
  gAlarms = seen + 1;
  const char* line = seen == 0 ? gWaitingLine : gGiveUpLine;
  const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
  static_cast<void>(written);
  if (seen == 0) {
    alarm(kPatienceSeconds[1]);
    return;
  }
  _exit(1);
}

Display* OpenPatiently() {
  const std::string name = DisplayName();
  std::snprintf(gWaitingLine, sizeof gWaitingLine,
                "%s: still waiting for display '%s' to answer (X11)\n",
                program_invocation_short_name, name.c_str());
  std::snprintf(
      gGiveUpLine, sizeof gGiveUpLine, "%s: display '%s' did not answer within %u s (X11)\n",
      program_invocation_short_name, name.c_str(), kPatienceSeconds[0] + kPatienceSeconds[1]);
  struct sigaction action {
  }, previous{};
  action.sa_handler = OnConnectAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &action, &previous);
  gAlarms = 0;
  const unsigned left = alarm(kPatienceSeconds[0]);
  Display* display = XOpenDisplay(nullptr);
  alarm(left);
  sigaction(SIGALRM, &previous, nullptr);
  return display;
}

// Changes of the screen's size and of the desktop's scale reach the root.
void WatchTheDesktop() {
  X11State& s = State();
  int eventBase = 0, errorBase = 0;
  if (XRRQueryExtension(XDisplay(), &eventBase, &errorBase)) {
    s.randrEvent = eventBase;
    XRRSelectInput(XDisplay(), s.root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  }
  // PropertyNotify for RESOURCE_MANAGER; StructureNotify for the MANAGER
  // message of an XSETTINGS manager that starts.
  XSelectInput(XDisplay(), s.root, PropertyChangeMask | StructureNotifyMask);
}

bool Init() {
  X11State& s = State();
  if (s.display) return true;
  if (s.failed) return false;
  const char* name = std::getenv("DISPLAY");
  s.display = name && *name ? OpenPatiently() : nullptr;
  if (!s.display) return s.failed = true, false;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
  s.screen = DefaultScreen(s.display);
  s.root = RootWindow(s.display, s.screen);
  if (!PickVisual()) {
    XCloseDisplay(s.display);
    s.display = nullptr;
    return s.failed = true, false;
  }
  InternAtoms();
  WatchTheDesktop();
  const double asked = desktop::ScaleFromEnvironment();
  s.scaleFixed = asked != 0;
  const double fromDesktop = asked ? 0 : DesktopScaleNow();
  s.scale = asked ? asked : fromDesktop ? fromDesktop : 1;
  s.screenSize = {ToLogical(DisplayWidth(s.display, s.screen)),
                  ToLogical(DisplayHeight(s.display, s.screen))};
  desktop::LoopIsRunning();
  return true;
}

// ---- Windows --------------------------------------------------------------------------
constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | FocusChangeMask |
                            PropertyChangeMask;

bool Create(Window& w) {
  X11State& s = State();
  auto x = std::make_unique<XWin>();
  x->hwnd = w.handle;
  x->x = ToDevice(w.outer.left + kFrameLeft);
  x->y = ToDevice(w.outer.top + kFrameTop);
  x->width = std::max(ToDevice(ClientWidth(w)), 1);
  x->height = std::max(ToDevice(ClientHeight(w)), 1);
  XSetWindowAttributes a{};
  // Whatever the window gains before its paint is filled by the server with
  // the background; the old picture stays where it was.
  a.background_pixel = x->background = InitialBackground();
  a.bit_gravity = NorthWestGravity;
  a.colormap = s.colormap;
  a.event_mask = kEventMask;
  x->id = XCreateWindow(XDisplay(), s.root, x->x, x->y, x->width, x->height, 0, s.depth,
                        InputOutput, s.visual,
                        CWBackPixel | CWBorderPixel | CWBitGravity | CWColormap | CWEventMask, &a);
  if (!x->id) return false;
  x->parent = s.root;
  if (!s.leader) s.leader = x->id;
  if (!s.gc) {
    XGCValues values{};
    values.graphics_exposures = False;
    s.gc = XCreateGC(XDisplay(), x->id, GCGraphicsExposures, &values);
  }
  x->iconPending = !(w.style & WS_POPUP);
  w.native = x.release();
  SetInitialHints(w, *Native(w), false);
  return true;
}

void Destroy(Window& w) {
  XWin* x = Native(w);
  if (!x) return;
  FreePicture(*x);
  if (State().focused == x->id) State().focused = 0;
  XDestroyWindow(XDisplay(), x->id);
  XFlush(XDisplay());
  delete x;
  w.native = nullptr;
}

void Show(Window& w, bool show) {
  XWin* x = Native(w);
  if (!x) return;
  if (!show) {
    x->mapPending = false;
    XWithdrawWindow(XDisplay(), x->id, State().screen);
    XFlush(XDisplay());
    return;
  }
  // A box that opens while the user is in another program asks for
  // attention and leaves the focus where it is.
  if (w.isMessageBox && !State().focused) SetInitialHints(w, *x, true);
  x->mapPending = !x->mapped;
  x->mapAskedNs = x->mapFirstAskedNs = desktop::MonotonicNs();
  XMapRaised(XDisplay(), x->id);
  // Without a window manager the map is done at once, and a box the user is
  // waiting for takes the keys; a manager refuses this and focuses it itself.
  if (w.isMessageBox && State().focused)
    XSetInputFocus(XDisplay(), x->id, RevertToParent, CurrentTime);
  XFlush(XDisplay());  // the server maps it while the first paint is drawn
}

void SetTitle(Window& w) {
  if (XWin* x = Native(w)) SetNames(w, *x);
}

void SetTopmost(Window& w) {
  if (XWin* x = Native(w)) SetTopmostState(w, *x);
}

void SetMinimizedNative(Window& w) {
  XWin* x = Native(w);
  if (!x) return;
  if (w.minimized) {
    XIconifyWindow(XDisplay(), x->id, State().screen);
  } else {
    XMapRaised(XDisplay(), x->id);
  }
  XFlush(XDisplay());
}

void ApplyGeometry(Window& w) {
  XWin* x = Native(w);
  if (!x) return;
  const int left = ToDevice(w.outer.left + kFrameLeft), top = ToDevice(w.outer.top + kFrameTop);
  if (left != x->x || top != x->y) {
    x->x = left, x->y = top;
    XMoveWindow(XDisplay(), x->id, left, top);
  }
  if (w.minimized) return;
  // The layer applying a size the server reported (a burst of them may be
  // queued behind the newest, and the layer may have held it to its
  // limits) is no request to make it again: the window manager keeps the
  // limits, or, without one, the events did (x11_events.cpp).
  const POINT size{ClientWidth(w), ClientHeight(w)};
  auto& reported = x->reported;
  auto it = std::find_if(reported.begin(), reported.end(), [&](POINT p) {
    const POINT held = TrackedClientSize(w, p.x, p.y);
    return held.x == size.x && held.y == size.y;
  });
  if (it != reported.end()) {
    reported.erase(reported.begin(), it + 1);
    return;
  }
  reported.clear();
  // A device size that rounds down to the same logical one is left alone:
  // the user dragged it there.
  if (ToLogical(x->width) != size.x || ToLogical(x->height) != size.y) {
    x->width = std::max(ToDevice(size.x), 1);
    x->height = std::max(ToDevice(size.y), 1);
    XResizeWindow(XDisplay(), x->id, x->width, x->height);
  }
}

cairo_surface_t* FrameOf(Window& w) {
  XWin* x = Native(w);
  return x ? x->surface : nullptr;
}

POINT CentreOf(HWND window) {
  const Window* w = PeekWindowRecord(window);
  if (!w) return {0, 0};
  return {(w->outer.left + w->outer.right) / 2, (w->outer.top + w->outer.bottom) / 2};
}

RECT MonitorOf(HWND window) { return MonitorAt(CentreOf(window)); }
RECT WorkAreaOf(HWND window) { return WorkAreaAt(CentreOf(window)); }
POINT Screen() { return State().screenSize; }
double Scale() { return State().scale; }

}  // namespace

bool WindowManagerRuns() {
  XWindowAttributes root{};
  if (!XGetWindowAttributes(XDisplay(), State().root, &root)) return false;
  return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

void ScreenChanged() {
  X11State& s = State();
  s.screenSize = {ToLogical(DisplayWidth(XDisplay(), s.screen)),
                  ToLogical(DisplayHeight(XDisplay(), s.screen))};
}

void FollowScale(double scale) {
  X11State& s = State();
  if (s.scaleFixed || !(scale > 0) || scale == s.scale) return;
  s.scale = scale;
  ScreenChanged();
  for (const auto& [key, w] : WindowTable()) {
    XWin* x = Native(*w);
    if (!x) continue;
    // The window stays where it is on the screen; the layer's rectangle
    // is the same place in the new logical pixels.
    const LONG width = w->outer.right - w->outer.left, height = w->outer.bottom - w->outer.top;
    const LONG left = ToLogical(x->x) - kFrameLeft, top = ToLogical(x->y) - kFrameTop;
    w->outer = {left, top, left + width, top + height};
    x->reported.clear();
    x->corrections.clear();
    if (!w->minimized) {
      x->width = std::max(ToDevice(ClientWidth(*w)), 1);
      x->height = std::max(ToDevice(ClientHeight(*w)), 1);
    }
    SetSizeHints(*w, *x);  // before the resize, so a manager allows it
    if (!w->minimized) XResizeWindow(XDisplay(), x->id, x->width, x->height);
    w->surfaceGeneration++;  // nothing drawn at the old scale is kept
    InvalidateRect(w->handle, nullptr, FALSE);
  }
  XFlush(XDisplay());
}

bool IsBox(const XWin& x) {
  const Window* w = PeekWindowRecord(x.hwnd);
  return w && w->isMessageBox;
}

}  // namespace w32::x11

namespace w32 {

std::string X11Problem() { return x11::State().problem; }

const Backend& X11Backend() {
  using namespace x11;
  static const Backend backend{
      .init = Init,
      .createWindow = Create,
      .destroyWindow = Destroy,
      .showWindow = Show,
      .setTitle = SetTitle,
      .setTopmost = SetTopmost,
      .setMinimized = SetMinimizedNative,
      .applyGeometry = ApplyGeometry,
      .beginPaint = BeginPicture,
      .endPaint = EndPicture,
      .frameOf = FrameOf,
      .pump = Pump,
      .screen = Screen,
      .scale = Scale,
      .monitorOf = MonitorOf,
      .workAreaOf = WorkAreaOf,
  };
  return backend;
}

}  // namespace w32
