// What the Wayland backend's files share: its one state record, each
// window's record, and the functions that cross from one file to another.
// backend_wayland.cpp holds the window logic (the backend table, the scale,
// the wait); wayland_shell.cpp the globals and the window roles (xdg-shell,
// xdg-decoration, libdecor); wayland_present.cpp the buffers and the frames;
// wayland_input.cpp the seat. Only the last three talk protocol.
//
// Implements: WaylandState, WaylandWindow, WaylandBuffer, WaylandOutput.
// Limits: one thread; one seat.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/user32/user_internal.h"

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_toplevel_decoration_v1;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewporter;
struct wp_viewport;
struct libdecor;
struct libdecor_frame;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct wl_cursor_theme;

namespace w32 {
struct WaylandHost;
}

namespace w32::wayland {

// ---- Records ---------------------------------------------------------------------------
// One wl_shm buffer the window draws into.
struct WaylandBuffer {
  wl_buffer* buffer = nullptr;
  unsigned char* pixels = nullptr;     // the shared memory, mapped
  size_t bytes = 0;                    // its length
  cairo_surface_t* surface = nullptr;  // cairo's view of the pixels
  int width = 0;                       // device pixels
  int height = 0;
  int logicalWidth = 0;  // the client size it was made for
  int logicalHeight = 0;
  int scale = 1;             // the whole scale it is drawn at without a viewport
  bool busy = false;         // committed, not yet released: never drawn into
  bool stale = true;         // holds no picture of the window at all
  std::vector<RECT> behind;  // device rectangles where it lags the window's picture
};

struct WaylandWindow {
  HWND hwnd = nullptr;
  bool isBox = false;  // a message box (its scale does not lead)
  // Surface and role; all null while hidden.
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;  // plain xdg-shell only
  xdg_toplevel* toplevel = nullptr;   // plain xdg-shell only
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  libdecor_frame* frame = nullptr;  // libdecor only
  wp_viewport* viewport = nullptr;  // with a fractional scale only
  wp_fractional_scale_v1* fractional = nullptr;
  bool configured = false;  // the first configure came
  int boundsWidth = 0;      // xdg_toplevel.configure_bounds, logical; 0: not told
  int boundsHeight = 0;
  int askedWidth = 0;  // the toplevel's last configure, logical; 0: ours to choose
  int askedHeight = 0;
  uint32_t unackedSerial = 0;  // a configure that resizes: acked with its first buffer
  bool ackReady = false;       // ... the layer has applied the size since
  int roleWidth = 0;           // the content size the role was last told
  int roleHeight = 0;
  // Buffers and frames
  WaylandBuffer buffers[2];
  int current = -1;                      // the buffer holding the window's picture
  int drawing = -1;                      // the buffer a paint is drawing into
  bool pending = false;                  // current is drawn but not committed yet
  bool mapped = false;                   // a buffer was committed on this surface
  std::vector<RECT> pendingDamage;       // device rectangles to tell with the next commit
  wl_callback* frameCallback = nullptr;  // the last commit is not shown yet
  int64_t committedAtNs = -1;            // monotonic time of the last commit
  int bufferScale = 1;                   // the integer scale the surface was last told
  int viewWidth = 0;                     // the viewport destination last set
  int viewHeight = 0;
  // Scale reports
  std::vector<wl_output*> outputs;  // the outputs the surface is on
  int preferred120 = 0;             // wp_fractional_scale_v1, in 120ths; 0 before
  int preferredBufferScale = 0;     // wl_surface v6; 0 before
};

struct WaylandOutput {
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;  // where the compositor offers xdg-output
  uint32_t name = 0;                    // the registry's
  int scale = 1;
  int modeWidth = 0;  // device pixels of the current mode
  int modeHeight = 0;
  bool turned = false;  // a transform of 90 or 270 degrees
  RECT logical{};       // xdg-output's place and size in the compositor's space; empty before
};

struct WaylandState {
  // Connection
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  bool ready = false;
  bool failed = false;
  bool lost = false;       // the connection broke: the windows were asked to close
  int64_t quietAtNs = -1;  // when a poll last found nothing to read
  int delivered = 0;       // input events queued, for pump's answer
  // Globals
  wl_compositor* compositor = nullptr;
  uint32_t compositorVersion = 0;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zxdg_decoration_manager_v1* decorationManager = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager = nullptr;
  wp_viewporter* viewporter = nullptr;
  zxdg_output_manager_v1* outputManager = nullptr;
  libdecor* decor = nullptr;  // only where there is no decoration manager
  wl_seat* seat = nullptr;
  uint32_t seatVersion = 0;
  std::vector<WaylandOutput> outputs;
  // Input
  wl_pointer* pointer = nullptr;
  uint32_t pointerVersion = 0;
  uint32_t enterSerial = 0;
  HWND pointerWindow = nullptr;  // under the pointer; null over others' surfaces
  double pointerX = 0;           // surface coordinates (logical pixels)
  double pointerY = 0;
  bool leftDown = false;
  int wheel120 = 0;           // this pointer frame's vertical steps, in 120ths of a notch
  bool wheelStepped = false;  // ... told as steps (value120 or discrete)
  double wheelValue = 0;      // ... told as a distance only
  double wheelRest = 0;       // a distance not yet a whole 120th
  wl_surface* cursorSurface = nullptr;
  wl_cursor_theme* cursorTheme = nullptr;
  int cursorScale = 0;  // what the theme was loaded for
  wl_keyboard* keyboard = nullptr;
  HWND keyboardWindow = nullptr;
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;
  desktop::HeldKeys keysDown;  // for the Windows repeat bit
  // Windows and scale
  std::vector<WaylandWindow*> windows;
  double envScale = 0;  // MARBELQUIST_SCALE or GDK_SCALE; 0 when neither
  double scale = 1;     // what every window is drawn at
};

WaylandState& State();

// ---- The host (wayland_host.cpp) ----------------------------------------------------------
// Keeps the executable's table for the module's calls into the layer;
// false, after one line on stderr, when it is of another version.
bool UseHost(int abi, const WaylandHost* host);

// ---- Window logic (backend_wayland.cpp) --------------------------------------------------
WaylandWindow* Find(wl_surface* surface);  // null for a surface that is not ours
WaylandWindow* Native(Window& w);
void Queue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void QueueKind(HWND window, InputKind kind, int width = 0, int height = 0);
void ScaleReportsChanged();  // an output or a surface told a new scale
double DrawScale();          // device pixels per logical one, as the replay draws
int DeviceFromLogical(int logical);
int LogicalFromSurface(double surface);  // pointer coordinates: the logical pixel shown there
bool UsesViewport();
// Runs the display's events until done() or the time is up; false when it
// was not done (also on a stop signal, which the next pump takes).
bool WaitFor(bool (*done)(WaylandWindow*), WaylandWindow* win, int timeoutMs);
// The outputs' extent in logical pixels (the screen the layer works in),
// and the area a window of the main window's output should fit in: the
// compositor's bounds where it tells them, else that output's logical size.
RECT ScreenArea();
RECT WorkArea(const WaylandWindow* win);
// The compositor asked for a content size (logical pixels, 0 when it leaves
// it to us); returns the size the window will have, clamped to its minimum.
POINT OnConfigure(WaylandWindow* win, int width, int height);

// ---- Globals and roles (wayland_shell.cpp) -----------------------------------------------
bool BindGlobals();  // after connecting; false without what the backend needs
void DropGlobals();
void CreateRole(Window& w, WaylandWindow* win);  // the surface, its toplevel and decoration
void DestroyRole(WaylandWindow* win);
void SetRoleTitle(Window& w, WaylandWindow* win);
void MinimizeRole(WaylandWindow* win);
// Before a commit of a buffer of this logical size: acks a configure it
// answers, and tells the role a size it chose itself.
void BeforeCommit(WaylandWindow* win, int width, int height);

// ---- Buffers and frames (wayland_present.cpp) --------------------------------------------
cairo_surface_t* BeginPaint(Window& w);
void EndPaint(Window& w);
cairo_surface_t* FrameOf(Window& w);
void DestroyBuffers(WaylandWindow* win);
void PresentPending(WaylandWindow* win);  // commits a drawn picture when the frame allows

// ---- Seat (wayland_input.cpp) -------------------------------------------------------------
void BindSeat(wl_registry* registry, uint32_t name, uint32_t version);
void DropSeat();
void ForgetWindowInput(HWND window);

}  // namespace w32::wayland
