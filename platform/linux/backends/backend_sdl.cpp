// The SDL2 backend: real windows on X11 or Wayland.
//
// Implements: windows with their title, X11 class (the window class name,
// through SDL_VIDEO_X11_WMCLASS), always-on-top, minimum size (enforced here
// as well, since X11 without a window manager does not), show, hide,
// minimise and restore; left button, wheel (120 per notch, positive away from
// the user, flipped wheels honoured, horizontal-only events dropped), Enter,
// Space, Escape, letters and digits as WM_KEYDOWN and WM_KEYUP; close, resize, minimise
// and restore events; SDL_QUIT as a close request to every window. A paint
// draws straight into the window surface when its format is XRGB8888 and is
// presented with SDL_UpdateWindowSurface; otherwise it draws into a shadow
// surface that is converted on present. Only the rectangles a paint changed
// are presented. On X11 waiting is one poll() on the
// display connection and a pipe that SIGINT and SIGTERM write to, and SDL
// pumps only when the server has written (SDL's own wait reads the
// connection a dozen times per wake-up); elsewhere waiting is
// SDL_WaitEventTimeout. A stop signal closes every window, as SDL_QUIT does.
// A closed window's SDL window is hidden and kept for the next window of its
// class (see Pool below).
// With MARBELQUIST_TRACE=1 in the environment each main window's map and
// each present are written to stderr with a wall-clock timestamp, for the
// start-up and frame-time measurements, and so is each repeated map request;
// off by default.
// Where no session bus can be found, DBUS_SESSION_BUS_ADDRESS is set to
// "disabled:", so that SDL's input-method probe does not start one.
// Only x11 and wayland are used unless SDL_VIDEODRIVER names another; with
// neither, window creation fails after one line on stderr. A message box
// that opens while none of our windows has the focus flashes instead of
// raising itself.
// At a desktop scale s from 1 to 4, a fraction or not (MARBELQUIST_SCALE,
// else GDK_SCALE, else the X resource Xft.dpi / 96) native windows are the
// layer's sizes and positions times s, rounded, and pointer coordinates are
// the logical pixel drawn there (scale.h).
// Limits: the scale is read once, at start; on Wayland only the two
// variables are read (the compositor scales a window that has none), and
// the window surface is SDL's renderer texture, since SDL 2 has no other
// there; no renderer or texture of our own; no cursor shapes, icons,
// maximise or keyboard layouts; other keys and buttons are ignored.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/internal.h"
#include "platform/linux/scale.h"
#include "platform/linux/user32/user_internal.h"
#include "platform/linux/utf8.h"

namespace w32 {
namespace {

struct SdlState {
  bool ready = false;
  bool failed = false;
  POINT screen{1920, 1080};
  Display* display = nullptr;  // X11 only: the connection SDL opened
  int64_t quietAtNs = -1;      // when a poll last found the connection with nothing to read
  int stopPipe[2] = {-1, -1};  // SIGINT and SIGTERM write a byte here
  int64_t firstPresentNs = -1;
  bool shed = false;  // ShedStartUpMemory has run
  double scale = 1;   // device pixels per logical pixel
};

SdlState& St() {
  static SdlState state;
  return state;
}

SDL_Window* Native(Window& w) { return static_cast<SDL_Window*>(w.native); }

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// What only the start needed is given back once the clock has settled:
// this long after its first frame.
constexpr int64_t kSettledNs = 2000000000;

void ShedWhenSettled() {
  if (St().shed || St().firstPresentNs < 0) return;
  if (MonotonicNs() - St().firstPresentNs < kSettledNs) return;
  St().shed = true;
  ShedStartUpMemory();
}

// ---- Scale ---------------------------------------------------------------------------------
// Native windows, positions and sizes are in device pixels; the layer's
// windows in logical ones.
int Device(int logical) { return DeviceLength(logical, St().scale); }
int Logical(int device) { return LogicalLength(device, St().scale); }

// Xft.dpi / 96 from the X server's resources (what xrdb sets), 0 when unset.
double XftScale() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return 0;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  double scale = 0;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        const double dpi = std::strtod(value.addr, &end);
        if (end != value.addr && dpi > 0) scale = desktop::SnapScale(dpi / 96);
      }
      XrmDestroyDatabase(db);
    }
  }
  XCloseDisplay(display);
  return scale;
}

// MARBELQUIST_SCALE, else GDK_SCALE, else the X resources; 1 when none says.
double DesktopScale() {
  if (double s = desktop::ScaleFromEnvironment()) return s;
  if (double s = XftScale()) return s;
  return 1;
}

// ---- Trace ---------------------------------------------------------------------------------
bool Tracing() {
  static const bool on = [] {
    const char* value = std::getenv("MARBELQUIST_TRACE");
    return value && value[0] == '1';
  }();
  return on;
}

// Microseconds since the epoch: comparable with the launcher's own clock.
long long WallMicros() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

void Trace(const char* event, long long at, long long micros) {
  std::fprintf(stderr, "marbelquist-trace %s %lld %lld\n", event, at, micros);
}

// Only a desktop counts as a display: left to itself SDL falls back to
// KMSDRM or an off-screen driver and the clock would run unseen. Wayland is
// tried only where a compositor can be, since libwayland complains on stderr
// without XDG_RUNTIME_DIR.
const char* DesktopDrivers() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool maybeWayland = (wayland && *wayland) || (runtime && *runtime);
  return maybeWayland ? "x11,wayland" : "x11";
}

// SDL tries x11 first, so it is X11 when there is an X display and no
// other driver is asked for.
bool WillUseX11() {
  const char* x11 = std::getenv("DISPLAY");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) return std::strncmp(chosen, "x11", 3) == 0;
  return x11 && *x11;
}

// The bus libdbus finds without DBUS_SESSION_BUS_ADDRESS: the user's, at
// $XDG_RUNTIME_DIR/bus.
bool HasUserBus() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

// Adding a variable may move the environment's array, and a thread that
// reads it meanwhile (fontconfig does, as it starts) could read freed
// memory: the variables SDL is given are added once, before any thread.
// Later changes only replace a value that is already there.
void PrepareDesktopEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_VIDEO_X11_WMCLASS", "MarbelquistClockWindow", 0);
  // SDL opens an X input method, which parses the locale's whole compose
  // table (half a megabyte for UTF-8 locales, most of SDL's start-up). The
  // clock reads keys, never composed text. Only for X11: xkbcommon on
  // Wayland reads the variable too, and complains about an empty table.
  if (WillUseX11()) setenv("XCOMPOSEFILE", "/dev/null", 1);
  // SDL probes for an input method over the session bus. Where there is no
  // bus to find, libdbus then "autolaunches" one: it forks dbus-launch, which
  // starts a bus daemon that outlives the clock, or fails when it is not
  // installed, a few milliseconds of every start either way. The clock reads
  // keys, never composed text, so it tells libdbus that there is no bus.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !HasUserBus()) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  }
}

namespace {

const char* NoDisplayReason() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!(chosen && *chosen) && !(x11 && *x11) && !(wayland && *wayland)) {
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  return SDL_GetError();
}

// SIGINT and SIGTERM close every window, as SDL_QUIT would. SDL's own
// handlers only set a flag that a pump turns into SDL_QUIT, which would
// mean pumping on a timer; a pipe wakes the wait that is already there.
volatile sig_atomic_t gStopRequested = 0;
int gStopWriteEnd = -1;

void OnStopSignal(int) {
  gStopRequested = 1;
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = write(gStopWriteEnd, &byte, 1);  // a full pipe already says it
  static_cast<void>(written);
  errno = saved;
}

void CatchStopSignals() {
  if (pipe2(St().stopPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  gStopWriteEnd = St().stopPipe[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    // A signal the parent set to be ignored stays ignored, as SDL does it.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

// True once after a stop signal arrived.
bool TakeStopRequest() {
  if (!gStopRequested) return false;
  gStopRequested = 0;
  char bytes[16];
  while (read(St().stopPipe[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}

bool Init() {
  if (St().ready) return true;
  if (St().failed) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchStopSignals();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  PrepareDesktopEnvironment();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, DesktopDrivers());  // SDL_VIDEODRIVER still wins
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "%s: cannot open a display: %s\n", program_invocation_short_name,
                 NoDisplayReason());
    St().failed = true;
    return false;
  }
  // SDL 2 has no window surface of its own on Wayland: there it must go
  // through a renderer's texture, or the window never shows a frame.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
  }
  St().scale = DesktopScale();
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0) {
    St().screen = {Logical(bounds.w), Logical(bounds.h)};
  }
  St().ready = true;
  return true;
}

HWND WindowOf(Uint32 id) {
  SDL_Window* native = SDL_GetWindowFromID(id);
  if (!native) return nullptr;
  return static_cast<HWND>(SDL_GetWindowData(native, "hwnd"));
}

void SetMinimumSize(Window& w) {
  SDL_SetWindowMinimumSize(Native(w), Device(std::max<int>(1, w.minTrack.x - kFrameWidth)),
                           Device(std::max<int>(1, w.minTrack.y - kFrameHeight)));
}

// Windows that were closed are kept hidden and reused for the next window of
// their class instead of being destroyed: SDL 2.26 may still send its
// wake-up event to a window destroyed since the last wait, and Xlib ends the
// process on the BadWindow error that follows. Message boxes come and go;
// this keeps their X windows alive.
struct Pooled {
  std::wstring className;
  SDL_Window* native;
};
std::vector<Pooled>& Pool() {
  static std::vector<Pooled> pool;
  return pool;
}

SDL_Window* Reuse(const Window& w) {
  auto& pool = Pool();
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    if (it->className != w.className) continue;
    SDL_Window* native = it->native;
    pool.erase(it);
    SDL_SetWindowTitle(native, Utf8(w.title).c_str());
    SDL_SetWindowResizable(native, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(native, w.topmost ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMinimumSize(native, 1, 1);
    SDL_SetWindowSize(native, Device(std::max(ClientWidth(w), 1)),
                      Device(std::max(ClientHeight(w), 1)));
    SDL_SetWindowPosition(native, Device(w.outer.left + kFrameLeft),
                          Device(w.outer.top + kFrameTop));
    return native;
  }
  return nullptr;
}

SDL_Window* CreateFresh(const Window& w) {
  // SDL reads the X11 class from the environment when it creates a window.
  setenv("SDL_VIDEO_X11_WMCLASS", Utf8(w.className).c_str(), 1);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (w.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  return SDL_CreateWindow(Utf8(w.title).c_str(), Device(w.outer.left + kFrameLeft),
                          Device(w.outer.top + kFrameTop), Device(std::max(ClientWidth(w), 1)),
                          Device(std::max(ClientHeight(w), 1)), flags);
}

bool CreateNative(Window& w) {
  SDL_Window* native = Reuse(w);
  if (!native) native = CreateFresh(w);
  if (!native) return false;
  SDL_SetWindowData(native, "hwnd", w.handle);
  SDL_SetWindowData(native, "shadowed", nullptr);
  w.native = native;
  w.surfaceGeneration++;  // a reused window is drawn and sent whole first
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!St().display && SDL_GetWindowWMInfo(native, &info) && info.subsystem == SDL_SYSWM_X11) {
    St().display = info.info.x11.display;
  }
  SetMinimumSize(w);
  if (w.owner) {
    if (Window* owner = PeekWindowRecord(w.owner); owner && owner->native) {
      SDL_SetWindowModalFor(native, Native(*owner));
    }
  }
  return true;
}

void DestroyNative(Window& w) {
  if (w.frame) cairo_surface_destroy(w.frame);
  w.frame = nullptr;
  if (!w.native) return;
  SDL_HideWindow(Native(w));
  SDL_SetWindowData(Native(w), "hwnd", nullptr);
  Pool().push_back({w.className, Native(w)});
  w.native = nullptr;
}

// A box comes to the front while the user is in one of our windows; while
// they are in another program it asks for attention instead of taking the
// focus, as Windows flashes the taskbar button.
void AskForUser(Window& w) {
  if (SDL_GetKeyboardFocus()) {
    SDL_RaiseWindow(Native(w));
  } else {
    SDL_FlashWindow(Native(w), SDL_FLASH_UNTIL_FOCUSED);
  }
}

// SDL_ShowWindow on X11 maps the window and then waits, without a limit,
// for the server to say it is mapped. A window manager that is just starting
// can lose the map request (two starts in a hundred, measured right after
// openbox came up), and the clock then hangs there, unseen. So the window is
// mapped here first, asking again while nothing happens; SDL then finds it
// mapped and does not wait. False when it never was.
constexpr int kMapAskMs = 500;  // between two map requests
constexpr int kMapGiveUpMs = 10000;

bool IsMapped(Display* display, ::Window xwindow) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state != IsUnmapped;
}

bool MapX11(Window& w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!St().display || !SDL_GetWindowWMInfo(Native(w), &info) || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  if (IsMapped(display, xwindow)) return true;
  const Uint64 start = SDL_GetTicks64();
  XMapRaised(display, xwindow);
  XFlush(display);
  Uint64 asked = start;
  // Without a window manager the map is done by the next round trip, and a
  // manager usually answers within a few milliseconds: look again soon, then
  // less often.
  while (!IsMapped(display, xwindow)) {
    const Uint64 now = SDL_GetTicks64();
    if (now - start >= Uint64{kMapGiveUpMs}) return false;
    if (now - asked >= Uint64{kMapAskMs}) {
      if (Tracing()) Trace("map-again", WallMicros(), 0);
      XMapRaised(display, xwindow);
      XFlush(display);
      asked = now;
    }
    SDL_Delay(now - start < 20 ? 1 : 5);
  }
  return true;
}

void Show(Window& w, bool show) {
  if (show) {
    if (!MapX11(w)) return;     // unseen, but not stuck
    SDL_ShowWindow(Native(w));  // returns once the server has mapped it
    if (Tracing() && !w.isMessageBox) Trace("map", WallMicros(), 0);
    if (w.isMessageBox) AskForUser(w);
  } else {
    SDL_HideWindow(Native(w));
  }
}

void SetTitle(Window& w) { SDL_SetWindowTitle(Native(w), Utf8(w.title).c_str()); }

void SetTopmost(Window& w) {
  SDL_SetWindowAlwaysOnTop(Native(w), w.topmost ? SDL_TRUE : SDL_FALSE);
}

void SetMinimizedNative(Window& w) {
  if (w.minimized) {
    SDL_MinimizeWindow(Native(w));
  } else {
    SDL_RestoreWindow(Native(w));
  }
}

void ApplyGeometry(Window& w) {
  int x, y, width, height;
  SDL_GetWindowPosition(Native(w), &x, &y);
  SDL_GetWindowSize(Native(w), &width, &height);
  if (x != Device(w.outer.left + kFrameLeft) || y != Device(w.outer.top + kFrameTop)) {
    SDL_SetWindowPosition(Native(w), Device(w.outer.left + kFrameLeft),
                          Device(w.outer.top + kFrameTop));
  }
  const int cw = Device(w.outer.right - w.outer.left - kFrameWidth);
  const int ch = Device(w.outer.bottom - w.outer.top - kFrameHeight);
  if (!w.minimized && (width != cw || height != ch)) {
    SDL_SetWindowSize(Native(w), cw, ch);
    w.surfaceGeneration++;  // SDL may hand out a new surface before it says so
  }
}

// ---- Painting --------------------------------------------------------------------------
// SDL frees the window surface on a resize and may allocate the next one at
// the same address, so a new surface is known by the window's generation
// count, bumped wherever SDL may have replaced it, never by its address.
// A paint on a new surface draws everything (the layer forgets the retained
// picture) and sends it whole; so does one that switches between drawing in
// place and drawing into the shadow picture.
void* const kYes = reinterpret_cast<void*>(1);  // a flag kept as SDL window data

void DrawOn(Window& w, bool shadowed) {
  const bool before = SDL_GetWindowData(Native(w), "shadowed") != nullptr;
  if (before != shadowed) w.surfaceGeneration++;
  SDL_SetWindowData(Native(w), "shadowed", shadowed ? kYes : nullptr);
  if (w.surfaceGeneration != w.pictureGeneration) SDL_SetWindowData(Native(w), "whole", kYes);
}

cairo_surface_t* BeginPaint(Window& w) {
  SDL_Surface* surface = SDL_GetWindowSurface(Native(w));
  if (!surface) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, surface->w);
  if (surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch >= stride &&
      surface->pitch % 4 == 0 && SDL_LockSurface(surface) == 0) {
    SDL_SetWindowData(Native(w), "locked", surface);  // EndPaint unlocks what was locked
    DrawOn(w, false);
    return cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                               CAIRO_FORMAT_RGB24, surface->w, surface->h,
                                               surface->pitch);
  }
  // Another pixel format, or a surface that would not lock: draw into a
  // shadow picture, converted on present.
  if (!w.frame || cairo_image_surface_get_width(w.frame) != surface->w ||
      cairo_image_surface_get_height(w.frame) != surface->h) {
    if (w.frame) cairo_surface_destroy(w.frame);
    w.frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface->w, surface->h);
    w.surfaceGeneration++;
  }
  DrawOn(w, true);
  return cairo_surface_reference(w.frame);
}

// Copies the shadow picture into the window surface; false when it cannot.
bool CopyShadow(Window& w, SDL_Surface* surface) {
  if (cairo_image_surface_get_width(w.frame) != surface->w ||
      cairo_image_surface_get_height(w.frame) != surface->h || SDL_LockSurface(surface) != 0) {
    return false;
  }
  SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888,
                    cairo_image_surface_get_data(w.frame), cairo_image_surface_get_stride(w.frame),
                    surface->format->format, surface->pixels, surface->pitch);
  SDL_UnlockSurface(surface);
  return true;
}

void EndPaint(Window& w) {
  SDL_Surface* surface = SDL_GetWindowSurface(Native(w));
  auto* locked = static_cast<SDL_Surface*>(SDL_SetWindowData(Native(w), "locked", nullptr));
  bool drawn = true;  // the window surface holds this paint's picture
  if (locked) {
    SDL_UnlockSurface(locked);
  } else if (surface && w.frame && w.paintSurface == w.frame) {
    drawn = CopyShadow(w, surface);
  }
  if (w.paintSurface) cairo_surface_destroy(w.paintSurface);
  std::vector<SDL_Rect> changed;
  for (const RECT& r : Damage(w.picture.get())) {
    changed.push_back({int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)});
  }
  ClearDamage(w.picture.get());
  if (!surface || !drawn) return;
  if (SDL_SetWindowData(Native(w), "whole", nullptr)) {
    changed.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  }
  if (changed.empty()) return;  // the picture did not change
  const long long start = Tracing() ? WallMicros() : 0;
  SDL_UpdateWindowSurfaceRects(Native(w), changed.data(), int(changed.size()));
  if (St().firstPresentNs < 0) St().firstPresentNs = MonotonicNs();
  if (Tracing() && !w.isMessageBox) {
    const long long end = WallMicros();
    Trace("present", end, end - start);
  }
}

cairo_surface_t* FrameOf(Window& w) {
  if (w.frame) return w.frame;
  return nullptr;
}

// ---- Events ------------------------------------------------------------------------------
WPARAM VirtualKey(SDL_Keycode key) {
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return VK_RETURN;
  if (key == SDLK_ESCAPE) return VK_ESCAPE;
  if (key == SDLK_SPACE) return VK_SPACE;
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return key;
  return 0;
}

void OnButton(const SDL_MouseButtonEvent& b) {
  HWND window = WindowOf(b.windowID);
  if (!window || b.button != SDL_BUTTON_LEFT || b.which == SDL_TOUCH_MOUSEID) return;
  const bool down = b.type == SDL_MOUSEBUTTONDOWN;
  PushInputMessage(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
                   MAKELPARAM(Logical(b.x), Logical(b.y)));
}

void OnWheel(const SDL_MouseWheelEvent& m) {
  HWND window = WindowOf(m.windowID);
  int notches = m.direction == SDL_MOUSEWHEEL_FLIPPED ? -m.y : m.y;
  if (!window || notches == 0 || m.which == SDL_TOUCH_MOUSEID) return;  // horizontal only
  notches = std::clamp(notches, -273, 273);  // the delta must fit in 16 bits
  int x = 0, y = 0;
  SDL_GetWindowPosition(SDL_GetWindowFromID(m.windowID), &x, &y);
  const WPARAM buttons = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0;
  // As on Windows, the wheel's point is in screen coordinates.
  PushInputMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(buttons, notches * WHEEL_DELTA),
                   MAKELPARAM(Logical(x + m.mouseX), Logical(y + m.mouseY)));
}

// width and height in device pixels.
void OnResize(HWND window, int width, int height) {
  Window* w = PeekWindowRecord(window);
  if (!w) return;
  const int minWidth = w->minTrack.x - kFrameWidth, minHeight = w->minTrack.y - kFrameHeight;
  if (width < Device(minWidth) || height < Device(minHeight)) {  // no window manager enforced it
    SDL_SetWindowSize(Native(*w), std::max(width, Device(minWidth)),
                      std::max(height, Device(minHeight)));
    w->surfaceGeneration++;
  }
  PushInputKind(window, InputKind::Resize, std::max(Logical(width), minWidth),
                std::max(Logical(height), minHeight));
}

void OnWindowEvent(const SDL_WindowEvent& e) {
  HWND window = WindowOf(e.windowID);
  if (!window) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: PushInputKind(window, InputKind::Close); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (Window* w = PeekWindowRecord(window)) w->surfaceGeneration++;  // SDL made a new one
      OnResize(window, e.data1, e.data2);
      break;
    case SDL_WINDOWEVENT_MINIMIZED: PushInputKind(window, InputKind::Minimize); break;
    case SDL_WINDOWEVENT_RESTORED: PushInputKind(window, InputKind::Restore); break;
    case SDL_WINDOWEVENT_MOVED:
      if (Window* w = PeekWindowRecord(window)) {
        const LONG width = w->outer.right - w->outer.left, height = w->outer.bottom - w->outer.top;
        const LONG left = Logical(e.data1) - kFrameLeft, top = Logical(e.data2) - kFrameTop;
        w->outer = {left, top, left + width, top + height};
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED: {
      Window* w = PeekWindowRecord(window);
      if (w && !w->paintDc) SDL_UpdateWindowSurface(Native(*w));
      if (w) ForgetPicture(w->picture.get());  // the next paint replays it all
      break;
    }
    default: break;
  }
}

// lParam carries a repeat count of 1, bit 30 for a key that was already down
// (an auto-repeat) and bit 31 for a release, as on Windows.
void OnKey(const SDL_KeyboardEvent& key) {
  HWND window = WindowOf(key.windowID);
  const WPARAM virtualKey = VirtualKey(key.keysym.sym);
  if (!window || !virtualKey) return;
  if (key.type == SDL_KEYUP) {
    PushInputMessage(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
  } else {
    PushInputMessage(window, WM_KEYDOWN, virtualKey, key.repeat ? 0x40000001 : 1);
  }
}

void OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: RequestCloseAll(); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnButton(e.button); break;
    case SDL_MOUSEWHEEL: OnWheel(e.wheel); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKey(e.key); break;
    case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
    default: break;
  }
}

// Handles what SDL has queued, without reading the display connection.
bool Drain() {
  SDL_Event e;
  bool any = false;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    OnEvent(e), any = true;
  }
  return any;
}

// A look that finds the connection quiet stays good for this long: the
// message loop looks before and after every message it hands out, and a
// tick would otherwise cost three polls where one says the same.
constexpr int64_t kQuietForNs = 2000000;

// On X11 SDL reads the connection a dozen times per pump, so it pumps only
// when the server has written (or Xlib already holds events).
bool PumpX11(int timeoutMs) {
  if (Drain()) return true;
  if (TakeStopRequest()) return RequestCloseAll(), true;
  Display* display = St().display;
  if (QLength(display) == 0) {
    if (timeoutMs == 0 && St().quietAtNs >= 0 && MonotonicNs() - St().quietAtNs < kQuietForNs) {
      return false;
    }
    if (timeoutMs != 0) ShedWhenSettled();
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {St().stopPipe[0], POLLIN, 0}};
    const int ready = poll(watched, St().stopPipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (TakeStopRequest()) return RequestCloseAll(), true;
    if (ready <= 0) {
      St().quietAtNs = ready == 0 ? MonotonicNs() : -1;
      return false;
    }
  }
  St().quietAtNs = -1;
  SDL_PumpEvents();
  return Drain();
}

// Elsewhere SDL waits; a stop signal is seen within kStopCheckMs.
constexpr int kStopCheckMs = 250;

bool Pump(int timeoutMs) {
  if (!St().ready) return false;
  if (St().display) return PumpX11(timeoutMs);
  if (TakeStopRequest()) return RequestCloseAll(), true;
  SDL_Event e;
  bool any = false;
  if (timeoutMs != 0) {
    ShedWhenSettled();
    const int wait = timeoutMs < 0 ? kStopCheckMs : std::min(timeoutMs, kStopCheckMs);
    if (SDL_WaitEventTimeout(&e, wait)) OnEvent(e), any = true;
    if (TakeStopRequest()) return RequestCloseAll(), true;
    if (!any) return false;
  }
  SDL_PumpEvents();
  return Drain() || any;
}

}  // namespace

namespace {
double Scale() { return St().scale; }
}  // namespace

double SdlScale() { return St().scale; }

const Backend& SdlBackend() {
  static Backend backend{
      Init,          CreateNative, DestroyNative, Show, SetTitle, SetTopmost,   SetMinimizedNative,
      ApplyGeometry, BeginPaint,   EndPaint,      Pump, FrameOf,  {1920, 1080}, Scale};
  if (St().ready) backend.screen = St().screen;
  return backend;
}

}  // namespace w32
