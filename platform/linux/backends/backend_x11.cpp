// The X11 backend: one top-level X window per layer window, through Xlib.
//
// Implements: the connection (DISPLAY, a 24-bit TrueColor visual, the
// desktop's scale, a fraction or not: MARBELQUIST_SCALE, else GDK_SCALE,
// else Xft.dpi / 96, else 1; sizes and positions round(x * s) and input the
// logical pixel shown there, scale.h);
// windows created, shown (a message box that opens while the user is in
// another program asks for attention and takes no focus), hidden,
// minimised, restored, moved and resized; the backend table. Events and
// waiting are in x11_events.cpp, hints in x11_hints.cpp, pictures in
// x11_present.cpp.
// Limits: one display, one screen; the scale is read once, at start; no
// cursor shapes or maximise of our own.
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <memory>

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

bool IsX8R8G8B8(const Visual* visual) {
  return visual->c_class == TrueColor && visual->red_mask == 0xFF0000 &&
         visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

// The picture's pixels go to the server as they are: it needs a visual
// that reads them as cairo writes them.
bool PickVisual() {
  X11State& s = State();
  Visual* visual = DefaultVisual(XDisplay(), s.screen);
  if (DefaultDepth(XDisplay(), s.screen) == 24 && IsX8R8G8B8(visual)) {
    s.visual = visual;
    s.colormap = DefaultColormap(XDisplay(), s.screen);
    return true;
  }
  XVisualInfo info{};
  if (!XMatchVisualInfo(XDisplay(), s.screen, 24, TrueColor, &info) || !IsX8R8G8B8(info.visual)) {
    return false;
  }
  s.visual = info.visual;
  s.colormap = XCreateColormap(XDisplay(), s.root, info.visual, AllocNone);
  return true;
}

bool Init() {
  X11State& s = State();
  if (s.display) return true;
  if (s.failed) return false;
  const char* name = std::getenv("DISPLAY");
  s.display = name && *name ? XOpenDisplay(nullptr) : nullptr;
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
  const double asked = desktop::ScaleFromEnvironment();
  const double fromResources = asked ? 0 : XftScale();
  s.scale = asked ? asked : fromResources ? fromResources : 1;
  s.screenSize = {ToLogical(DisplayWidth(s.display, s.screen)),
                  ToLogical(DisplayHeight(s.display, s.screen))};
  InternAtoms();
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
  // queued behind the newest) is no request to make it again.
  const POINT size{ClientWidth(w), ClientHeight(w)};
  auto& reported = x->reported;
  auto it = std::find_if(reported.begin(), reported.end(),
                         [&](POINT p) { return p.x == size.x && p.y == size.y; });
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

bool IsBox(const XWin& x) {
  const Window* w = PeekWindowRecord(x.hwnd);
  return w && w->isMessageBox;
}

}  // namespace w32::x11

namespace w32 {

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
