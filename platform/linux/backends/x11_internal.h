// What the X11 backend's files share: its state record, each window's
// record, and the functions that cross between the window logic
// (backend_x11.cpp), the events and waiting (x11_events.cpp), the protocol
// glue of atoms and hints (x11_hints.cpp) and the pictures and their
// presenting (x11_present.cpp). Private to them.
//
// Implements: the records and the one pair of logical/device conversions.
// Limits: one thread; one display connection per process.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/user32/user_internal.h"

namespace w32::x11 {

// ---- Atoms (interned together, in one round trip) --------------------------------
struct Atoms {
  Atom wmProtocols, wmDeleteWindow, wmState, netWmPing;
  Atom netWmName, utf8String, netWmPid, netWmIcon, netWmUserTime;
  Atom netWmState, netWmStateAbove, netWmStateDemandsAttention;
  Atom netWmWindowType, netWmWindowTypeNormal, netWmWindowTypeDialog, motifWmHints;
  Atom xsettingsSelection, xsettingsSettings, manager, netWorkArea, netCurrentDesktop;
};

// ---- Pixels ------------------------------------------------------------------------
// How the server's visual holds a pixel. Paints draw in cairo's RGB24
// (x8r8g8b8); a visual that reads that as it is (depth 24 or 32) shares
// the picture's memory, any other TrueColor visual (16 bits 5-6-5, 30 bits
// 10-10-10) gets the changed rectangles converted as they are presented.
struct PixelFormat {
  bool direct = true;  // x8r8g8b8 in 32 bits: no conversion
  int bytes = 4;       // bytes a pixel, 2 or 4
  // Each 8-bit channel's bits in the server's pixel, by channel value.
  uint32_t red[256], green[256], blue[256];
};
// The format of a TrueColor visual's masks in a pixel of 'bytes' bytes.
PixelFormat FormatOf(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                     int bytes);
uint32_t Pack(const PixelFormat& f, uint32_t rgb);  // an x8r8g8b8 pixel as the server's
// Converts width x height pixels from 'from' (x8r8g8b8 rows) to 'to' (rows
// of the server's pixels in the host's byte order).
void ConvertPixels(const PixelFormat& f, const unsigned char* from, int fromStride,
                   unsigned char* to, int toStride, int width, int height);

// The visual to draw on among a screen's: the default one when it is a
// TrueColor visual of 16 to 32 bits a pixel, else a 24-bit x8r8g8b8 one,
// else the deepest TrueColor one; -1 when there is none. 'bitsPerPixel'
// gives the pixel size of a depth.
int ChooseVisual(const XVisualInfo* visuals, int count, VisualID preferred,
                 int (*bitsPerPixel)(int depth));

// ---- One window -------------------------------------------------------------------
// A size the layer asked the server for itself (no window manager holds
// the window's limits): the request's number and the size (device pixels).
struct Correction {
  unsigned long serial;
  int width, height;
};

struct XWin {
  ::Window id = 0;
  HWND hwnd = nullptr;
  ::Window parent = 0;      // the window manager's frame, else the root
  bool mapped = false;      // the server says so (MapNotify)
  bool mapPending = false;  // shown, not yet mapped: asked for again
  int64_t mapAskedNs = 0;   // when the map was last asked for
  int64_t mapFirstAskedNs = 0;
  bool iconic = false;       // WM_STATE says IconicState
  bool urgent = false;       // the urgency hint is set
  bool iconPending = false;  // _NET_WM_ICON is set after the first frame
  // Geometry as the server last told or was asked (device pixels)
  int x = 0, y = 0, width = 0, height = 0;
  // Client sizes (logical) handed to the layer as resizes it has not applied
  // yet: applying one is no request to resize the window again.
  std::vector<POINT> reported;
  std::vector<Correction> corrections;  // sent, not yet handled by the server
  // The picture: an image the server reads, shared memory where it can
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;                 // image lives in a MIT-SHM segment
  cairo_surface_t* surface = nullptr;  // paints draw here: the image's first width x height
  int shownWidth = 0;                  // the part of the image holding the picture
  int shownHeight = 0;
  unsigned long lastPutSerial = 0;  // the last put that asked for a completion
  unsigned long doneSerial = 0;     // the last put the server said it has read
  unsigned long background = 0;     // the X window's background pixel
  bool presentedOnce = false;       // a frame has been put since the window was mapped
};

// ---- The connection ---------------------------------------------------------------
enum class Shm { Unknown, Usable, Absent };

// A window's expose rectangles, gathered until the last of its series.
struct Exposed {
  ::Window window = 0;  // 0: none gathered
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct X11State {
  Display* display = nullptr;
  int screen = 0;
  ::Window root = 0;
  Visual* visual = nullptr;  // TrueColor, 16 to 32 bits a pixel
  int depth = 24;
  PixelFormat format{};
  Colormap colormap = 0;
  GC gc = nullptr;
  Atoms atoms{};
  double scale = 1;              // the desktop's, 1 to 4
  bool scaleFixed = false;       // MARBELQUIST_SCALE or GDK_SCALE: never follows the desktop
  POINT screenSize{1920, 1080};  // logical pixels
  int randrEvent = -1;           // RandR's first event type, -1 without it
  ::Window settingsOwner = 0;    // the XSETTINGS manager's window, 0 for none
  Shm shm = Shm::Unknown;
  bool shmChecked = false;          // a segment was attached: the server can read ours
  int completionType = -1;          // the ShmCompletion event's type
  ::Window focused = 0;             // our window that has the keyboard focus, 0 for none
  ::Window leader = 0;              // the first window: every window's group
  int64_t quietAtNs = -1;           // when a look last found the connection with nothing to read
  unsigned long flushedBefore = 0;  // the next request's serial at the last flush
  unsigned char lastError = 0;      // the last X error's code (0: none since cleared)
  bool failed = false;
  std::string problem;         // why the display could not be used, for the line that says so
  desktop::HeldKeys keysDown;  // by keycode: pressed and not yet released
  Exposed exposed;             // the expose series being gathered
};

X11State& State();
XWin* Native(const Window& w);
XWin* FindByXId(::Window id);  // the window record of one of our X windows, or null
bool IsBox(const XWin& x);     // a message box's window

// ---- Scale: the one pair of conversions (scale.h) ----------------------------------
// Device pixels of a logical length or position, round(x * s); the logical
// pixel shown at a device position, and the logical size a device size
// holds (input and window sizes).
int ToDevice(int logical);
int ToLogical(int device);

// ---- Hints (x11_hints.cpp) ------------------------------------------------------
void InternAtoms();
double XftScale();                         // Xft.dpi / 96 from the server's resources, 0 when unset
double XftScaleIn(const char* resources);  // the same from a resource string
// The desktop's scale as it stands now: Xft/DPI from an XSETTINGS manager,
// else Xft.dpi from the root window's RESOURCE_MANAGER; 0 when neither says.
// Watches the manager's window for changes.
double DesktopScaleNow();
// Xft/DPI / 1024 / 96 from an _XSETTINGS_SETTINGS property's bytes; 0 when
// it holds none or is malformed.
double XSettingsScale(const unsigned char* data, size_t length);
// Everything a window manager reads before it maps the window: class,
// names, protocols, size hints, pid and machine, type, initial state,
// owner, group; the urgency hint when the window asks for attention.
void SetInitialHints(const Window& w, XWin& x, bool wantsAttention);
void SetNames(const Window& w, const XWin& x);
void SetSizeHints(const Window& w, const XWin& x);
void SetUrgency(XWin& x, bool urgent);
void SetTopmostState(const Window& w, const XWin& x);  // ABOVE, before or after the map
void SetIcon(XWin& x);                                 // _NET_WM_ICON from the app's icon
RECT MonitorAt(POINT logical);  // the monitor holding the point, in logical pixels
// The monitor holding a point, else the primary, else the first; the
// screen where there is none (all in device pixels).
RECT MonitorHolding(const XRRMonitorInfo* monitors, int count, POINT point, RECT screen);
// The usable part of the monitor holding the point: without the desktop's
// panels (the current desktop's _NET_WORKAREA), in logical pixels.
RECT WorkAreaAt(POINT logical);
// The monitors and work area are kept until the desktop says they changed
// (RandR, or the root's _NET_WORKAREA or _NET_CURRENT_DESKTOP): this forgets them.
void ForgetDesktopAreas();
// The monitor within a work area (x, y, width, height; null: none), or the
// whole monitor where the two do not meet (all in device pixels).
RECT WithinWorkArea(RECT monitor, const long* workArea);
void AnswerPing(const XClientMessageEvent& ping);

// ---- Pictures (x11_present.cpp) ---------------------------------------------------
cairo_surface_t* BeginPicture(Window& w);
void EndPicture(Window& w);
void PresentExposed(XWin& x, int left, int top, int width, int height);
void FreePicture(XWin& x);
void OnCompletion(const XEvent& e);
unsigned long InitialBackground();

// ---- The window logic (backend_x11.cpp) ------------------------------------------
// Redraws every window at the desktop's new scale, their logical sizes kept.
void FollowScale(double scale);
void ScreenChanged();  // the screen's size, after RandR said it changed
// Whether a window manager runs (holds the root's redirection): a round trip.
bool WindowManagerRuns();

// ---- Events and waiting (x11_events.cpp) ------------------------------------------
bool Pump(int timeoutMs);  // the table's pump
// Handles what Xlib holds, reading the connection first when 'read';
// true when anything was handled.
bool HandleEvents(bool read);
void FlushIfQueued();  // sends what Xlib holds, if it holds any request
// Waits up to timeoutMs for the connection, and the stop pipe when asked
// (-1: no limit); the poll's result.
int WaitForConnection(int timeoutMs, bool orStop = true);

// ---- The icon, made from the app's SVG at build time ------------------------------------
struct IconPng {
  int size;
  const unsigned char* data;
  size_t length;
};
extern const IconPng kIconPngs[];
extern const int kIconPngCount;

}  // namespace w32::x11
