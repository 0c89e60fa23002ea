// The Wayland backend: windows on a Wayland compositor through
// libwayland-client, with no toolkit between.
//
// Implements: the backend table; one xdg toplevel per shown window with its
// title, app_id "com.marbelquist.clock", minimum size (and a fixed size for
// a window without a sizing border), its owner as parent, server-side
// decorations where the compositor offers xdg-decoration and libdecor's
// title bar elsewhere (wayland_shell.cpp); two wl_shm buffers per window,
// damage_buffer with the changed rectangles, one frame at a time through
// frame callbacks (wayland_present.cpp); the left button, the vertical
// wheel and the keys a box reads (wayland_input.cpp); close, configure as a
// resize clamped to the minimum size, minimise. The scale every window is
// drawn at: MARBELQUIST_SCALE or GDK_SCALE, else the main window's
// fractional scale (wp_fractional_scale_v1, drawn through a wp_viewport),
// else its preferred buffer scale (wl_surface v6), else the largest scale of
// the outputs it is on, else of any output; a change repaints every window.
// Waiting is one poll() on the connection and the stop pipe; a stop signal
// asks every window to close, a lost connection ends the process with 1
// after one line. Sizes are logical pixels of the compositor's space: the
// screen is the outputs' extent (xdg-output), the work area the configure
// bounds, else the main window's output.
// Limits: Wayland lets a client neither place its windows nor keep one
// above the others, so positions and HWND_TOPMOST are the layer's alone;
// it tells no minimised state back, so a minimised window is taken as
// restored at once and keeps painting (the compositor holds its frames back
// while it is hidden); one scale for all windows. A fractional scale is
// drawn at that fraction (sizes round(size * s), scale.h) and shown through
// the viewport at the logical size; without a viewport the buffer scale is
// the nearest whole one.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/wayland.h"
#include "platform/linux/backends/wayland_host.h"
#include "platform/linux/scale.h"

namespace w32::wayland {

WaylandState& State() {
  static WaylandState state;
  return state;
}

WaylandWindow* Find(wl_surface* surface) {
  if (!surface) return nullptr;
  for (WaylandWindow* win : State().windows) {
    if (win->surface == surface) return win;
  }
  return nullptr;
}

WaylandWindow* Native(Window& w) { return static_cast<WaylandWindow*>(w.native); }

void Queue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PushInputMessage(window, message, wParam, lParam);
  State().delivered++;
}

void QueueKind(HWND window, InputKind kind, int width, int height) {
  PushInputKind(window, kind, width, height);
  State().delivered++;
}

// ---- Scale ----------------------------------------------------------------------------------
bool UsesViewport() { return State().viewporter && State().fractionalManager; }

double DrawScale() { return WindowScale(); }

int DeviceFromLogical(int logical) { return DeviceLength(logical, DrawScale()); }

// Surface coordinates are logical; at a fractional scale the logical pixel
// drawn under the pointer is that of the device pixel there.
int LogicalFromSurface(double surface) {
  const double s = DrawScale();
  return int(LogicalAt(int64_t(std::floor(surface * s)), s));
}

namespace {

int LargestOutputScale(const std::vector<wl_output*>* only) {
  int scale = 0;
  for (const WaylandOutput& o : State().outputs) {
    if (only && std::find(only->begin(), only->end(), o.output) == only->end()) continue;
    scale = std::max(scale, o.scale);
  }
  return scale;
}

// What the compositor says, for the first main window that has been told
// anything; before that, the largest output's, so the first frame is
// likely drawn at the right scale.
double CompositorScale() {
  for (const WaylandWindow* win : State().windows) {
    if (win->isBox) continue;
    if (win->preferred120 > 0 && UsesViewport()) return win->preferred120 / 120.0;
    if (win->preferredBufferScale > 0) return win->preferredBufferScale;
    if (int s = LargestOutputScale(&win->outputs)) return s;
  }
  const int any = LargestOutputScale(nullptr);
  return any ? any : 1;
}

}  // namespace

void ScaleReportsChanged() {
  double s = State().envScale ? State().envScale : desktop::SnapScale(CompositorScale());
  if (!UsesViewport()) s = std::round(s);  // a buffer scale is a whole number
  if (s == State().scale) return;
  State().scale = s;
  InvalidateShownWindows();
}

POINT OnConfigure(WaylandWindow* win, int width, int height) {
  Window* w = PeekWindowRecord(win->hwnd);
  if (!w) return {width, height};
  const POINT least = desktop::MinimumClientSize(*w);
  const int minWidth = std::max<int>(1, least.x), minHeight = std::max<int>(1, least.y);
  const int cw = ClientWidth(*w), ch = ClientHeight(*w);
  if (width <= 0 || height <= 0 || !(w->style & WS_THICKFRAME)) return {cw, ch};
  const POINT size{std::max(width, minWidth), std::max(height, minHeight)};
  if (size.x != cw || size.y != ch) QueueKind(win->hwnd, InputKind::Resize, size.x, size.y);
  return size;
}

// ---- Screen ---------------------------------------------------------------------------------
namespace {

// An output's rectangle in logical pixels: xdg-output's where it told it,
// else the mode at the output's whole scale (right only at whole scales).
RECT OutputArea(const WaylandOutput& o) {
  if (o.logical.right > o.logical.left && o.logical.bottom > o.logical.top) return o.logical;
  if (o.modeWidth <= 0 || o.modeHeight <= 0) return {};
  const int s = std::max(o.scale, 1);
  return o.turned ? RECT{0, 0, o.modeHeight / s, o.modeWidth / s}
                  : RECT{0, 0, o.modeWidth / s, o.modeHeight / s};
}

}  // namespace

RECT ScreenArea() {
  RECT all{};
  for (const WaylandOutput& o : State().outputs) {
    const RECT r = OutputArea(o);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    all = all.right > all.left ? RECT{std::min(all.left, r.left), std::min(all.top, r.top),
                                      std::max(all.right, r.right), std::max(all.bottom, r.bottom)}
                               : r;
  }
  return all.right > all.left ? all : RECT{0, 0, 1920, 1080};
}

RECT WorkArea(const WaylandWindow* win) {
  // The main window's output leads, as its scale does.
  const WaylandWindow* lead = win;
  for (const WaylandWindow* other : State().windows) {
    if (!lead || lead->isBox) lead = other;
  }
  const WaylandOutput* on = nullptr;
  for (const WaylandOutput& o : State().outputs) {
    const bool holds = lead && std::find(lead->outputs.begin(), lead->outputs.end(), o.output) !=
                                   lead->outputs.end();
    if (!on || holds) on = &o;
    if (holds) break;
  }
  RECT area = on ? OutputArea(*on) : RECT{};
  if (area.right <= area.left) area = ScreenArea();
  if (lead && lead->boundsWidth > 0) {
    area.right = area.left + lead->boundsWidth;
    area.bottom = area.top + lead->boundsHeight;
  }
  return area;
}

// ---- Waiting --------------------------------------------------------------------------------
namespace {

void Lose() {
  if (State().lost) return;
  State().lost = true;
  const int error = wl_display_get_error(State().display);
  const wl_interface* interface = nullptr;
  uint32_t id = 0;
  const uint32_t code = wl_display_get_protocol_error(State().display, &interface, &id);
  if (interface) {
    std::fprintf(stderr, "%s: Wayland protocol error %u on %s@%u\n", program_invocation_short_name,
                 code, interface->name, id);
  } else {
    std::fprintf(stderr, "%s: the Wayland connection was lost: %s\n", program_invocation_short_name,
                 std::strerror(error ? error : EPIPE));
  }
  // As with a lost X server: nothing is kept that a close would save.
  _exit(1);
}

// The steps of the shared wait (desktop.h) on the compositor's connection.
// What was read already is dispatched, and the requests it made are sent.
bool Drain() {
  if (!State().lost && wl_display_dispatch_pending(State().display) < 0) Lose();
  if (!State().lost) wl_display_flush(State().display);
  return State().delivered > 0;
}

bool gReading = false;  // a read was prepared: it is made or cancelled after the poll

bool Prepare(pollfd& connection) {
  wl_display* display = State().display;
  if (State().lost) return true;  // only the stop pipe is left to wait on
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return Lose(), false;
  }
  gReading = true;
  const bool unsent = wl_display_flush(display) < 0 && errno == EAGAIN;
  connection = {wl_display_get_fd(display), short(POLLIN | (unsent ? POLLOUT : 0)), 0};
  return true;
}

bool Read(const desktop::Polled& polled) {
  wl_display* display = State().display;
  if (gReading) {
    gReading = false;
    if (polled.ready > 0 && (polled.revents & (POLLIN | POLLERR | POLLHUP))) {
      if (wl_display_read_events(display) < 0) Lose();
    } else {
      wl_display_cancel_read(display);
    }
    if (!State().lost && wl_display_dispatch_pending(display) < 0) Lose();
  }
  return State().delivered > 0;
}

// Reads and dispatches what the compositor sent, waiting up to timeoutMs
// (-1: no limit) for it. True when a stop signal is waiting.
bool ReadAndDispatch(int timeoutMs) {
  pollfd connection{-1, POLLIN, 0};
  if (!Prepare(connection)) return false;
  const desktop::Polled polled = desktop::PollConnection(connection, timeoutMs);
  State().quietAtNs = polled.ready == 0 ? desktop::MonotonicNs() : -1;
  Read(polled);
  return polled.stop;
}

}  // namespace

bool WaitFor(bool (*done)(WaylandWindow*), WaylandWindow* win, int timeoutMs) {
  const int64_t end = desktop::MonotonicNs() + int64_t{timeoutMs} * 1000000;
  while (!done(win)) {
    const int64_t left = (end - desktop::MonotonicNs()) / 1000000;
    if (State().lost || left <= 0) return false;
    if (ReadAndDispatch(int(left))) return false;
  }
  return true;
}

namespace {

bool Pump(int timeoutMs) {
  if (!State().ready) return false;
  State().delivered = 0;
  static const desktop::Connection connection{.drain = Drain,
                                              .beforeWait = nullptr,
                                              .prepare = Prepare,
                                              .read = Read,
                                              .quietAtNs = &State().quietAtNs,
                                              .now = desktop::MonotonicNs};
  return desktop::PumpConnection(connection, timeoutMs);
}

// ---- Start ----------------------------------------------------------------------------------
// libwayland complains on stderr when it has no XDG_RUNTIME_DIR to find a
// socket in; without one (or the socket) there is no compositor to reach.
bool CompositorMayListen() {
  if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket && *socket) return true;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name && name[0] == '/') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  const std::string path = std::string(runtime) + "/" + (name && *name ? name : "wayland-0");
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool Init() {
  if (State().ready) return true;
  if (State().failed) return false;
  State().failed = true;  // until it has worked
  if (!CompositorMayListen() || !(State().display = wl_display_connect(nullptr))) return false;
  if (!BindGlobals()) {
    DropGlobals();
    wl_display_disconnect(State().display);
    State().display = nullptr;
    return false;
  }
  State().envScale = desktop::ScaleFromEnvironment();
  State().scale = 0;
  State().failed = false;
  State().ready = true;
  ScaleReportsChanged();
  desktop::LoopIsRunning();
  return true;
}

POINT Screen() {
  const RECT all = ScreenArea();
  return {all.right - all.left, all.bottom - all.top};
}

RECT MonitorOf(HWND window) {
  Window* w = PeekWindowRecord(window);
  return WorkArea(w ? Native(*w) : nullptr);
}

// ---- Windows ----------------------------------------------------------------------------
bool Create(Window& w) {
  auto* win = new WaylandWindow;
  win->hwnd = w.handle;
  State().windows.push_back(win);
  w.native = win;
  return true;
}

void Hide(WaylandWindow* win) {
  DestroyRole(win);
  win->mapped = false;
  win->configured = false;
  win->outputs.clear();
  win->preferred120 = win->preferredBufferScale = 0;
}

void Destroy(Window& w) {
  WaylandWindow* win = Native(w);
  if (!win) return;
  Hide(win);
  DestroyBuffers(win);
  ForgetWindowInput(w.handle);
  auto& list = State().windows;
  list.erase(std::remove(list.begin(), list.end(), win), list.end());
  delete win;
  w.native = nullptr;
  if (!State().lost) wl_display_flush(State().display);
}

bool Configured(WaylandWindow* win) { return win->configured; }

// Shown once the compositor has configured the role: the first paint is
// then drawn at the size it asked for.
constexpr int kConfigureWaitMs = 5000;

void Show(Window& w, bool show) {
  WaylandWindow* win = Native(w);
  if (!win) return;
  if (!show) {
    Hide(win);
    if (!State().lost) wl_display_flush(State().display);
    return;
  }
  if (win->surface) return;
  win->isBox = w.isMessageBox;
  CreateRole(w, win);
  WaitFor(Configured, win, kConfigureWaitMs);
  // A picture kept from before it was hidden goes onto the new surface.
  if (win->current >= 0) {
    win->pending = true;
    PresentPending(win);
  }
}

void SetTitle(Window& w) {
  if (WaylandWindow* win = Native(w); win && win->surface) SetRoleTitle(w, win);
}

void SetTopmost(Window&) {}

void SetMinimized(Window& w) {
  WaylandWindow* win = Native(w);
  if (!win || !w.minimized || !win->surface) return;
  MinimizeRole(win);
  QueueKind(w.handle, InputKind::Restore);  // nothing would ever say it is back
}

// The size comes with the next buffer, which answers a configure that asked
// for it; a position cannot be set.
void ApplyGeometry(Window& w) {
  if (WaylandWindow* win = Native(w); win && win->unackedSerial) win->ackReady = true;
}

double Scale() { return State().scale > 0 ? State().scale : 1; }

}  // namespace
}  // namespace w32::wayland

// The module's one entry point, found by wayland_module.cpp with dlsym.
extern "C" __attribute__((visibility("default"))) const w32::Backend* marbelquist_wayland_backend(
    int abi, const w32::WaylandHost* host) {
  using namespace w32;
  using namespace w32::wayland;
  if (!UseHost(abi, host)) return nullptr;
  static const Backend backend{
      .init = Init,
      .createWindow = Create,
      .destroyWindow = Destroy,
      .showWindow = Show,
      .setTitle = SetTitle,
      .setTopmost = SetTopmost,
      .setMinimized = SetMinimized,
      .applyGeometry = ApplyGeometry,
      .beginPaint = BeginPaint,
      .endPaint = EndPaint,
      .frameOf = FrameOf,
      .pump = Pump,
      .screen = Screen,
      .scale = Scale,
      .monitorOf = MonitorOf,
  };
  return &backend;
}
