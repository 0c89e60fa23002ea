// What the X11 backend tells the window manager, and what it reads from the
// server besides events: atoms, ICCCM and EWMH properties, the icon, the
// desktop's dpi and the monitors.
//
// Implements: WM_CLASS (the program's name and the window class name, which
// the desktop file's StartupWMClass names), _NET_WM_NAME (UTF-8) and
// WM_NAME (Latin-1), WM_PROTOCOLS (WM_DELETE_WINDOW, _NET_WM_PING),
// WM_NORMAL_HINTS (minimum size; a fixed size for windows without a sizing
// frame; the position of popups, which are placed where the program put
// them), _NET_WM_PID and WM_CLIENT_MACHINE, _NET_WM_WINDOW_TYPE (a dialog
// for an owned window), WM_TRANSIENT_FOR its owner, _MOTIF_WM_HINTS (the
// frame's functions the window's style asks for), WM_HINTS (input, the
// first window as the group, urgency), _NET_WM_STATE (ABOVE for a topmost
// window, DEMANDS_ATTENTION with _NET_WM_USER_TIME 0 for a window that asks
// for attention), _NET_WM_ICON from the app's icon at 16 to 256 pixels;
// the desktop's dpi, Xft/DPI from an XSETTINGS manager, else Xft.dpi from
// the root window's resources; the monitor holding a point (RandR).
// Limits: WM_NAME replaces what Latin-1 cannot hold with '?'; the icon is
// set once, after the window's first frame.
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/x11_internal.h"
#include "platform/linux/utf8.h"

namespace w32::x11 {
namespace {

Display* XDisplay() { return State().display; }

struct AtomName {
  Atom Atoms::*field;
  const char* name;
};
constexpr AtomName kAtomNames[] = {
    {&Atoms::wmProtocols, "WM_PROTOCOLS"},
    {&Atoms::wmDeleteWindow, "WM_DELETE_WINDOW"},
    {&Atoms::wmState, "WM_STATE"},
    {&Atoms::netWmPing, "_NET_WM_PING"},
    {&Atoms::netWmName, "_NET_WM_NAME"},
    {&Atoms::utf8String, "UTF8_STRING"},
    {&Atoms::netWmPid, "_NET_WM_PID"},
    {&Atoms::netWmIcon, "_NET_WM_ICON"},
    {&Atoms::netWmUserTime, "_NET_WM_USER_TIME"},
    {&Atoms::netWmState, "_NET_WM_STATE"},
    {&Atoms::netWmStateAbove, "_NET_WM_STATE_ABOVE"},
    {&Atoms::netWmStateDemandsAttention, "_NET_WM_STATE_DEMANDS_ATTENTION"},
    {&Atoms::netWmWindowType, "_NET_WM_WINDOW_TYPE"},
    {&Atoms::netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
    {&Atoms::netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
    {&Atoms::motifWmHints, "_MOTIF_WM_HINTS"},
    {&Atoms::xsettingsSettings, "_XSETTINGS_SETTINGS"},
    {&Atoms::manager, "MANAGER"},
    {&Atoms::netWorkArea, "_NET_WORKAREA"},
    {&Atoms::netCurrentDesktop, "_NET_CURRENT_DESKTOP"},
};
constexpr int kAtomCount = int(sizeof kAtomNames / sizeof kAtomNames[0]);

void SetCardinals(const XWin& x, Atom property, Atom type, const long* values, int count) {
  XChangeProperty(XDisplay(), x.id, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), count);
}

void SetText(const XWin& x, Atom property, Atom type, const std::string& text) {
  XChangeProperty(XDisplay(), x.id, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

std::string Latin1(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += (c > 0 && c <= 0xFF) ? char(c) : '?';
  return out;
}

void WriteWmHints(const XWin& x) {
  XWMHints hints{};
  hints.flags = InputHint | StateHint | WindowGroupHint | (x.urgent ? XUrgencyHint : 0);
  hints.input = True;
  hints.initial_state = NormalState;
  hints.window_group = State().leader;
  XSetWMHints(XDisplay(), x.id, &hints);
}

// The state a window manager reads when it maps the window.
void WriteState(const Window& w, const XWin& x) {
  const Atoms& atoms = State().atoms;
  long states[2];
  int count = 0;
  if (w.topmost) states[count++] = long(atoms.netWmStateAbove);
  if (x.urgent) states[count++] = long(atoms.netWmStateDemandsAttention);
  SetCardinals(x, atoms.netWmState, XA_ATOM, states, count);
}

void SetIdentity(const Window& w, const XWin& x) {
  std::string name = program_invocation_short_name;
  std::string windowClass = Utf8(w.className);
  XClassHint hint{name.data(), windowClass.data()};
  XSetClassHint(XDisplay(), x.id, &hint);
  const long pid = getpid();
  SetCardinals(x, State().atoms.netWmPid, XA_CARDINAL, &pid, 1);
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) SetText(x, XA_WM_CLIENT_MACHINE, XA_STRING, host);
}

// What the manager's frame offers: a window without a sizing frame or a
// minimise or maximise box (a message box) can only be moved and closed.
void SetFunctions(const Window& w, const XWin& x) {
  constexpr DWORD kAll = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if ((w.style & kAll) == kAll) return;  // everything, as without the hint
  constexpr long kFunctions = 1, kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
  const long hints[5] = {kFunctions,
                         kMove | kClose | ((w.style & WS_THICKFRAME) ? kResize : 0) |
                             ((w.style & WS_MINIMIZEBOX) ? kMinimize : 0) |
                             ((w.style & WS_MAXIMIZEBOX) ? kMaximize : 0),
                         0, 0, 0};
  SetCardinals(x, State().atoms.motifWmHints, State().atoms.motifWmHints, hints, 5);
}

void SetRole(const Window& w, const XWin& x) {
  const Atoms& atoms = State().atoms;
  Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
  XSetWMProtocols(XDisplay(), x.id, protocols, 2);
  const long type = long(w.owner ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal);
  SetCardinals(x, atoms.netWmWindowType, XA_ATOM, &type, 1);
  const Window* owner = w.owner ? PeekWindowRecord(w.owner) : nullptr;
  if (const XWin* ownerX = owner ? Native(*owner) : nullptr) {
    XSetTransientForHint(XDisplay(), x.id, ownerX->id);
  }
}

}  // namespace

void InternAtoms() {
  // The settings manager's selection is named for the screen (XSETTINGS).
  const std::string selection = "_XSETTINGS_S" + std::to_string(State().screen);
  const char* names[kAtomCount + 1];
  Atom found[kAtomCount + 1] = {};
  for (int i = 0; i < kAtomCount; ++i) names[i] = kAtomNames[i].name;
  names[kAtomCount] = selection.c_str();
  XInternAtoms(XDisplay(), const_cast<char**>(names), kAtomCount + 1, False, found);
  for (int i = 0; i < kAtomCount; ++i) State().atoms.*kAtomNames[i].field = found[i];
  State().atoms.xsettingsSelection = found[kAtomCount];
}

double XftScale() { return XftScaleIn(XResourceManagerString(XDisplay())); }

double XftScaleIn(const char* resources) {
  if (!resources) return 0;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 0;
  double scale = 0;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    // The size counts the string's terminating zero.
    scale = desktop::ParseScale({value.addr, strnlen(value.addr, value.size)}, 96);
  }
  XrmDestroyDatabase(db);
  return scale;
}

// ---- The desktop's scale ----------------------------------------------------------------
namespace {

// A whole property's bytes, or nothing.
std::vector<unsigned char> ReadProperty(::Window window, Atom property, Atom type) {
  std::vector<unsigned char> bytes;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(XDisplay(), window, property, 0, LONG_MAX / 4, False, type, &actual,
                         &format, &count, &after, &data) == Success &&
      data && actual == type && format == 8) {
    bytes.assign(data, data + count);
  }
  if (data) XFree(data);
  return bytes;
}

// The manager's window, watched for new settings and for its end; 0 when
// no manager runs.
::Window WatchSettingsManager() {
  X11State& s = State();
  XGrabServer(XDisplay());  // the owner must not go between the look and the watch
  const ::Window owner = XGetSelectionOwner(XDisplay(), s.atoms.xsettingsSelection);
  if (owner && owner != s.settingsOwner) {
    XSelectInput(XDisplay(), owner, PropertyChangeMask | StructureNotifyMask);
  }
  XUngrabServer(XDisplay());
  s.settingsOwner = owner;
  return owner;
}

uint32_t Card32(const unsigned char* p, bool msb) {
  return msb ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

size_t Padded(size_t n) { return (n + 3) / 4 * 4; }

}  // namespace

double XSettingsScale(const unsigned char* data, size_t length) {
  if (length < 12 || data[0] > 1) return 0;
  const bool msb = data[0] == 1;
  const uint32_t count = Card32(data + 8, msb);
  size_t at = 12;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - at < 4) return 0;
    const int type = data[at];
    const size_t nameLength =
        msb ? size_t(data[at + 2]) << 8 | data[at + 3] : size_t(data[at + 3]) << 8 | data[at + 2];
    at += 4;
    if (length - at < Padded(nameLength) + 4) return 0;
    const std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += Padded(nameLength) + 4;  // the name and the setting's serial
    size_t valueLength = 0;
    if (type == 0) {  // an integer
      valueLength = 4;
    } else if (type == 1) {  // a string: its length, then its bytes
      if (length - at < 4) return 0;
      valueLength = 4 + Padded(Card32(data + at, msb));
    } else if (type == 2) {  // a colour: four 16-bit channels
      valueLength = 8;
    } else {
      return 0;
    }
    if (length - at < valueLength) return 0;
    if (type == 0 && name == "Xft/DPI") {
      const auto dpi1024 = int32_t(Card32(data + at, msb));
      return dpi1024 > 0 ? desktop::SnapScale(dpi1024 / 1024.0 / 96) : 0;
    }
    at += valueLength;
  }
  return 0;
}

double DesktopScaleNow() {
  X11State& s = State();
  if (const ::Window owner = WatchSettingsManager()) {
    const std::vector<unsigned char> settings =
        ReadProperty(owner, s.atoms.xsettingsSettings, s.atoms.xsettingsSettings);
    if (double scale = XSettingsScale(settings.data(), settings.size())) return scale;
  }
  // Xlib's copy of the resources is the one it read when it connected.
  std::vector<unsigned char> resources = ReadProperty(s.root, XA_RESOURCE_MANAGER, XA_STRING);
  if (resources.empty()) return 0;
  resources.push_back(0);
  return XftScaleIn(reinterpret_cast<const char*>(resources.data()));
}

void SetInitialHints(const Window& w, XWin& x, bool wantsAttention) {
  SetIdentity(w, x);
  SetRole(w, x);
  SetFunctions(w, x);
  SetNames(w, x);
  SetSizeHints(w, x);
  x.urgent = wantsAttention;
  WriteWmHints(x);
  WriteState(w, x);
  if (wantsAttention) {
    const long never = 0;  // EWMH: do not give it the focus when it is mapped
    SetCardinals(x, State().atoms.netWmUserTime, XA_CARDINAL, &never, 1);
  }
}

void SetNames(const Window& w, const XWin& x) {
  SetText(x, State().atoms.netWmName, State().atoms.utf8String, Utf8(w.title));
  SetText(x, XA_WM_NAME, XA_STRING, Latin1(w.title));
}

void SetSizeHints(const Window& w, const XWin& x) {
  XSizeHints hints{};
  // Positions name the client area, not the manager's frame.
  hints.flags = PMinSize | PWinGravity;
  hints.win_gravity = StaticGravity;
  const POINT least = desktop::MinimumClientSize(w);
  hints.min_width = std::max(ToDevice(int(least.x)), 1);
  hints.min_height = std::max(ToDevice(int(least.y)), 1);
  if (!(w.style & WS_THICKFRAME)) {
    hints.flags |= PMaxSize;
    hints.min_width = hints.max_width = x.width;
    hints.min_height = hints.max_height = x.height;
  }
  if (w.style & WS_POPUP) {
    hints.flags |= PPosition | USPosition;
    hints.x = x.x, hints.y = x.y;
  }
  XSetWMNormalHints(XDisplay(), x.id, &hints);
}

void SetUrgency(XWin& x, bool urgent) {
  x.urgent = urgent;
  WriteWmHints(x);
}

void SetTopmostState(const Window& w, const XWin& x) {
  // Before the manager has the window it reads the property; after, it
  // takes a request (EWMH).
  if (!x.mapped) WriteState(w, x);
  if (!x.mapped && !x.mapPending) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = x.id;
  e.xclient.message_type = State().atoms.netWmState;
  e.xclient.format = 32;
  e.xclient.data.l[0] = w.topmost ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
  e.xclient.data.l[1] = long(State().atoms.netWmStateAbove);
  e.xclient.data.l[3] = 1;  // from an application
  XSendEvent(XDisplay(), State().root, False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  XFlush(XDisplay());
}

void AnswerPing(const XClientMessageEvent& ping) {
  XEvent reply{};
  reply.xclient = ping;
  reply.xclient.window = State().root;
  XSendEvent(XDisplay(), State().root, False, SubstructureRedirectMask | SubstructureNotifyMask,
             &reply);
}

// ---- The icon --------------------------------------------------------------------------------
namespace {

struct PngReader {
  const unsigned char* at;
  size_t left;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (length > reader->left) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->at, length);
  reader->at += length;
  reader->left -= length;
  return CAIRO_STATUS_SUCCESS;
}

// cairo's pixels are premultiplied; the property's are not.
unsigned long Straight(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 0) return 0;
  auto channel = [&](int shift) { return (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha; };
  return (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Appends width, height and the rows of one size, as _NET_WM_ICON holds them.
void AppendIcon(std::vector<long>& out, const IconPng& png) {
  PngReader reader{png.data, png.length};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32) {
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    out.push_back(width);
    out.push_back(height);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
      for (int x = 0; x < width; ++x) out.push_back(long(Straight(row[x])));
    }
  }
  cairo_surface_destroy(image);
}

}  // namespace

void SetIcon(XWin& x) {
  std::vector<long> data;
  for (int i = 0; i < kIconPngCount; ++i) AppendIcon(data, kIconPngs[i]);
  if (data.empty()) return;
  SetCardinals(x, State().atoms.netWmIcon, XA_CARDINAL, data.data(), int(data.size()));
  XFlush(XDisplay());
}

// ---- Monitors ------------------------------------------------------------------------------
RECT MonitorHolding(const XRRMonitorInfo* monitors, int count, POINT point, RECT screen) {
  const XRRMonitorInfo* chosen = nullptr;
  for (int i = 0; i < count && !chosen; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    if (point.x >= m.x && point.x < m.x + m.width && point.y >= m.y && point.y < m.y + m.height) {
      chosen = &m;
    }
  }
  for (int i = 0; i < count && !chosen; ++i) {
    if (monitors[i].primary) chosen = &monitors[i];
  }
  if (!chosen && count > 0) chosen = &monitors[0];
  if (!chosen) return screen;
  return {chosen->x, chosen->y, chosen->x + chosen->width, chosen->y + chosen->height};
}

namespace {

// The monitors and the work area as the server last said (device pixels),
// read once until the desktop says they changed: a resize asks for them.
struct DesktopCache {
  bool monitorsRead = false;
  std::vector<XRRMonitorInfo> monitors;  // no outputs kept
  bool workAreaRead = false;
  bool hasWorkArea = false;
  long workArea[4] = {};
};
DesktopCache gDesktop;

const std::vector<XRRMonitorInfo>& Monitors() {
  if (gDesktop.monitorsRead) return gDesktop.monitors;
  gDesktop.monitorsRead = true;
  gDesktop.monitors.clear();
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(XDisplay(), State().root, True, &count);
  for (int i = 0; monitors && i < count; ++i) {
    XRRMonitorInfo m = monitors[i];
    m.noutput = 0, m.outputs = nullptr;
    gDesktop.monitors.push_back(m);
  }
  if (monitors) XRRFreeMonitors(monitors);
  return gDesktop.monitors;
}

RECT DeviceMonitorAt(POINT logical) {
  X11State& s = State();
  const RECT screen{0, 0, DisplayWidth(XDisplay(), s.screen), DisplayHeight(XDisplay(), s.screen)};
  const std::vector<XRRMonitorInfo>& monitors = Monitors();
  return MonitorHolding(monitors.data(), int(monitors.size()),
                        {ToDevice(logical.x), ToDevice(logical.y)}, screen);
}

// The current desktop's work area (EWMH), false without a window manager
// that sets one.
bool CurrentWorkArea(long out[4]) {
  Display* display = XDisplay();
  const Atom current = State().atoms.netCurrentDesktop;
  const Atom workArea = State().atoms.netWorkArea;
  auto read = [&](Atom property, long count, unsigned long* got) -> unsigned char* {
    Atom type = None;
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, State().root, property, 0, count, False, XA_CARDINAL, &type,
                           &format, got, &after, &data) != Success ||
        !data || type != XA_CARDINAL || format != 32) {
      if (data) XFree(data);
      *got = 0;
      return nullptr;
    }
    return data;
  };
  unsigned long got = 0;
  long desktop = 0;
  if (unsigned char* data = read(current, 1, &got)) {
    if (got == 1) desktop = reinterpret_cast<long*>(data)[0];
    XFree(data);
  }
  if (desktop < 0 || desktop > 1024) desktop = 0;
  unsigned char* data = read(workArea, 4 * (desktop + 1), &got);
  if (!data) return false;
  // A manager that lists fewer desktops than it counts: the first one's.
  const long* areas = reinterpret_cast<long*>(data);
  const unsigned long at = got >= 4 * static_cast<unsigned long>(desktop + 1) ? 4 * desktop : 0;
  const bool found = got >= at + 4;
  if (found) std::copy(areas + at, areas + at + 4, out);
  XFree(data);
  return found;
}

}  // namespace

RECT MonitorAt(POINT logical) {
  const RECT found = DeviceMonitorAt(logical);
  return {ToLogical(found.left), ToLogical(found.top), ToLogical(found.right),
          ToLogical(found.bottom)};
}

RECT WithinWorkArea(RECT monitor, const long* workArea) {
  if (!workArea || workArea[2] <= 0 || workArea[3] <= 0) return monitor;
  const auto clampToInt = [](long v) {
    return LONG(std::clamp<long>(v, INT_MIN / 2, INT_MAX / 2));
  };
  const RECT area{clampToInt(workArea[0]), clampToInt(workArea[1]),
                  clampToInt(workArea[0] + workArea[2]), clampToInt(workArea[1] + workArea[3])};
  const RECT both{std::max(monitor.left, area.left), std::max(monitor.top, area.top),
                  std::min(monitor.right, area.right), std::min(monitor.bottom, area.bottom)};
  return both.left < both.right && both.top < both.bottom ? both : monitor;
}

void ForgetDesktopAreas() { gDesktop = DesktopCache{}; }

RECT WorkAreaAt(POINT logical) {
  if (!gDesktop.workAreaRead) {
    gDesktop.workAreaRead = true;
    gDesktop.hasWorkArea = CurrentWorkArea(gDesktop.workArea);
  }
  const RECT found =
      WithinWorkArea(DeviceMonitorAt(logical), gDesktop.hasWorkArea ? gDesktop.workArea : nullptr);
  // Inside the device rectangle: edges rounded inwards.
  const auto inFrom = [](int device) {
    const int x = ToLogical(device);
    return ToDevice(x) < device ? x + 1 : x;
  };
  return {inFrom(found.left), inFrom(found.top), ToLogical(found.right), ToLogical(found.bottom)};
}

}  // namespace w32::x11
