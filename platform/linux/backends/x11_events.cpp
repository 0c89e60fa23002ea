// The X11 backend's events and waiting: what the server says, turned into
// the layer's input, and the one wait of the message loop.
//
// Implements: left button, wheel (buttons 4 and 5, 120 per notch, positive
// away from the user; the sideways buttons 6 and 7 are no wheel message),
// Enter, Space, Escape, letters and digits as WM_KEYDOWN and WM_KEYUP (an
// auto-repeat carries lParam bit 30), close (WM_DELETE_WINDOW, and
// _NET_WM_PING answered), resize (the newest of the queued sizes; the
// tracking limits enforced here only where no window manager does),
// position, minimise and restore (WM_STATE), expose, map, focus; a map the
// window manager lost while starting is asked for again; a window another
// program destroys ends the clock (status 1, one line); a new screen size
// (RandR) and a new desktop scale (Xft.dpi in RESOURCE_MANAGER, Xft/DPI
// from an XSETTINGS manager) are followed. Waiting is the shared wait
// (desktop.h): one poll() on the connection, the stop pipe and the caller's
// deadline; a stop signal closes every window.
// With MARBELQUIST_TRACE=1 each map of a main window is written to stderr,
// and so is each repeated map request.
// Limits: keys are the keysyms of the unshifted keys, without input methods
// or layouts beyond the server's; other keys and buttons are ignored.
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/x11_internal.h"

namespace w32::x11 {
namespace {

Display* XDisplay() { return State().display; }

// ---- Events ----------------------------------------------------------------------------
void OnButton(const XWin& x, const XButtonEvent& b, bool down) {
  if (b.button == Button1) {
    PushInputMessage(x.hwnd, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
                     MAKELPARAM(ToLogical(b.x), ToLogical(b.y)));
  } else if ((b.button == Button4 || b.button == Button5) && down) {
    const int delta = b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    const WPARAM buttons = (b.state & Button1Mask) ? MK_LBUTTON : 0;
    // As on Windows, the wheel's point is in screen coordinates.
    PushInputMessage(x.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(buttons, delta),
                     MAKELPARAM(ToLogical(b.x_root), ToLogical(b.y_root)));
  }
}

// An auto-repeat comes as a release and a press at the same time: the pair
// is one repeated press.
void OnKey(const XWin& x, XKeyEvent& key, bool down) {
  const WPARAM virtualKey = desktop::VirtualKeyOf(uint32_t(XLookupKeysym(&key, 0)));
  const unsigned code = key.keycode & 0xFF;
  if (!down) {
    XEvent next;
    if (XEventsQueued(XDisplay(), QueuedAfterReading) > 0) {
      XPeekEvent(XDisplay(), &next);
      if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time) {
        XNextEvent(XDisplay(), &next);
        if (virtualKey) PushInputMessage(x.hwnd, WM_KEYDOWN, virtualKey, desktop::kKeyRepeated);
        return;
      }
    }
    const LPARAM released = State().keysDown.Release(code);
    if (virtualKey) PushInputMessage(x.hwnd, WM_KEYUP, virtualKey, released);
    return;
  }
  const LPARAM pressed = State().keysDown.Press(code);
  if (virtualKey) PushInputMessage(x.hwnd, WM_KEYDOWN, virtualKey, pressed);
}

void NotePosition(XWin& x, int left, int top) {
  x.x = left, x.y = top;
  Window* w = PeekWindowRecord(x.hwnd);
  if (!w) return;
  const LONG width = w->outer.right - w->outer.left, height = w->outer.bottom - w->outer.top;
  const LONG outerLeft = ToLogical(left) - kFrameLeft, outerTop = ToLogical(top) - kFrameTop;
  w->outer = {outerLeft, outerTop, outerLeft + width, outerTop + height};
}

// A manager's frame holds the window: only its own (synthetic) events
// give the position on the screen.
void NotePositionOf(XWin& x, const XConfigureEvent& c) {
  if (c.send_event || x.parent == State().root) NotePosition(x, c.x, c.y);
}

// A configure is numbered with our last request the server had handled:
// the corrections numbered up to it are done, and one numbered as it with
// its size is its result. True for that.
bool ForgetDone(XWin& x, const XConfigureEvent& c) {
  auto& pending = x.corrections;
  const bool ours = std::any_of(pending.begin(), pending.end(), [&](const Correction& k) {
    return k.serial == c.serial && k.width == c.width && k.height == c.height;
  });
  std::erase_if(pending, [&](const Correction& k) { return k.serial <= c.serial; });
  return ours;
}

// Without a window manager nobody else holds the window to its limits: the
// layer does, from the newest size only. A correction still on its way to
// the server undoes any size handled before it, so such a size is asked
// for again (held to the limits): a resize the user made is never undone
// by a correction made from an older one.
void Correct(XWin& x, POINT held) {
  const int width = std::max(ToDevice(held.x), 1), height = std::max(ToDevice(held.y), 1);
  x.width = width, x.height = height;
  if (!x.corrections.empty() && x.corrections.back().width == width &&
      x.corrections.back().height == height) {
    return;  // already on its way
  }
  x.corrections.push_back({NextRequest(XDisplay()), width, height});
  XResizeWindow(XDisplay(), x.id, width, height);
}

// The queue's later configures of the window are taken with this one: only
// the newest size counts, the newest of someone else's that one of our
// corrections came after (undid), or else the newest of all.
void OnConfigure(XWin& x, XConfigureEvent c) {
  bool ours = false, undone = false;
  XConfigureEvent theirs = c;
  for (bool more = true; more;) {
    NotePositionOf(x, c);
    ours = ForgetDone(x, c);
    if (!ours) theirs = c, undone = !x.corrections.empty();
    XEvent next;
    more = XCheckTypedWindowEvent(XDisplay(), x.id, ConfigureNotify, &next);
    if (more) c = next.xconfigure;
  }
  if (ours && !undone) return;  // the layer has had this size since it asked for it
  if (!undone && c.width == x.width && c.height == x.height) return;
  Window* w = PeekWindowRecord(x.hwnd);
  if (!w) return;
  x.width = theirs.width, x.height = theirs.height;
  POINT size{ToLogical(theirs.width), ToLogical(theirs.height)};
  const POINT held = TrackedClientSize(*w, size.x, size.y);
  if (undone || ((held.x != size.x || held.y != size.y) && !WindowManagerRuns())) {
    Correct(x, held);
    size = held;
  }
  x.reported.push_back(size);
  PushInputKind(x.hwnd, InputKind::Resize, size.x, size.y);
}

void OnMapped(XWin& x) {
  x.mapped = true;
  x.mapPending = false;
  if (x.parent != State().root) {  // where the manager put it, once per map
    int left = 0, top = 0;
    ::Window child = 0;
    if (XTranslateCoordinates(XDisplay(), x.id, State().root, 0, 0, &left, &top, &child)) {
      NotePosition(x, left, top);
    }
  }
  desktop::TraceMap(IsBox(x));
}

void OnWmState(XWin& x) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(XDisplay(), x.id, State().atoms.wmState, 0, 2, False,
                         State().atoms.wmState, &type, &format, &count, &after, &data) != Success) {
    return;
  }
  const bool iconic =
      data && format == 32 && count >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState;
  if (data) XFree(data);
  if (iconic == x.iconic) return;
  x.iconic = iconic;
  PushInputKind(x.hwnd, iconic ? InputKind::Minimize : InputKind::Restore);
}

// Keyboard grabs (a window manager's switcher) do not move the focus.
bool FocusMoved(const XFocusChangeEvent& f) {
  return f.mode == NotifyNormal || f.mode == NotifyWhileGrabbed;
}

void OnFocus(XWin& x, const XFocusChangeEvent& f, bool in) {
  if (!FocusMoved(f)) return;
  if (in) {
    State().focused = x.id;
    if (x.urgent) SetUrgency(x, false);  // the user came
  } else if (State().focused == x.id) {
    State().focused = 0;
  }
}

void OnClientMessage(XWin& x, const XClientMessageEvent& m) {
  const Atoms& atoms = State().atoms;
  if (m.message_type != atoms.wmProtocols || m.format != 32) return;
  const Atom protocol = Atom(m.data.l[0]);
  if (protocol == atoms.wmDeleteWindow) PushInputKind(x.hwnd, InputKind::Close);
  if (protocol == atoms.netWmPing) AnswerPing(m);
}

// A window's expose rectangles are gathered until the last of its series.
void OnExpose(XWin& x, const XExposeEvent& e) {
  Exposed& g = State().exposed;
  if (g.window && g.window != x.id) {  // another's series, ended without its last
    if (XWin* other = FindByXId(g.window)) {
      PresentExposed(*other, g.left, g.top, g.right - g.left, g.bottom - g.top);
    }
    g = Exposed{};
  }
  g = g.window ? Exposed{x.id, std::min(g.left, e.x), std::min(g.top, e.y),
                         std::max(g.right, e.x + e.width), std::max(g.bottom, e.y + e.height)}
               : Exposed{x.id, e.x, e.y, e.x + e.width, e.y + e.height};
  if (e.count > 0) return;
  PresentExposed(x, g.left, g.top, g.right - g.left, g.bottom - g.top);
  g = Exposed{};
}

// Another program destroyed one of our windows (ours are forgotten before
// they go): the clock cannot go on without it, as without the display.
[[noreturn]] void OnDestroyed() {
  std::fprintf(stderr, "%s: another program destroyed the clock's window\n",
               program_invocation_short_name);
  _exit(1);
}

// What the desktop says through the root window and the XSETTINGS manager.
bool HandleDesktop(XEvent& e) {
  X11State& s = State();
  if (s.randrEvent >= 0 && e.type >= s.randrEvent && e.type < s.randrEvent + RRNumberEvents) {
    if (e.type == s.randrEvent + RRScreenChangeNotify) XRRUpdateConfiguration(&e);
    ForgetDesktopAreas();
    ScreenChanged();
    return true;
  }
  const bool fromRoot = e.xany.window == s.root;
  const bool fromSettings = s.settingsOwner && e.xany.window == s.settingsOwner;
  if (!fromRoot && !fromSettings) return false;
  bool rescale = false;
  if (e.type == PropertyNotify) {
    const Atom changed = e.xproperty.atom;
    if (fromRoot && (changed == s.atoms.netWorkArea || changed == s.atoms.netCurrentDesktop)) {
      ForgetDesktopAreas();
    }
    rescale = fromRoot ? changed == XA_RESOURCE_MANAGER : changed == s.atoms.xsettingsSettings;
  } else if (e.type == ClientMessage && fromRoot) {  // a manager took the selection
    rescale = e.xclient.message_type == s.atoms.manager &&
              Atom(e.xclient.data.l[1]) == s.atoms.xsettingsSelection;
  } else if (e.type == DestroyNotify && fromSettings) {  // the manager went
    s.settingsOwner = 0;
    rescale = true;
  }
  if (rescale) {
    if (double scale = DesktopScaleNow())
      FollowScale(scale);
    else
      FollowScale(1);
  }
  return true;
}

void Handle(XEvent& e) {
  if (e.type == State().completionType) return OnCompletion(e);
  if (e.type == MappingNotify) {
    XRefreshKeyboardMapping(&e.xmapping);
    return;
  }
  if (HandleDesktop(e)) return;
  XWin* x = FindByXId(e.xany.window);
  if (!x) return;
  switch (e.type) {
    case ButtonPress: OnButton(*x, e.xbutton, true); break;
    case ButtonRelease: OnButton(*x, e.xbutton, false); break;
    case KeyPress: OnKey(*x, e.xkey, true); break;
    case KeyRelease: OnKey(*x, e.xkey, false); break;
    case ConfigureNotify: OnConfigure(*x, e.xconfigure); break;
    case Expose: OnExpose(*x, e.xexpose); break;
    case MapNotify: OnMapped(*x); break;
    case UnmapNotify: x->mapped = false; break;
    case DestroyNotify: OnDestroyed();
    case ReparentNotify: x->parent = e.xreparent.parent; break;
    case PropertyNotify:
      if (e.xproperty.atom == State().atoms.wmState) OnWmState(*x);
      break;
    case FocusIn: OnFocus(*x, e.xfocus, true); break;
    case FocusOut: OnFocus(*x, e.xfocus, false); break;
    case ClientMessage: OnClientMessage(*x, e.xclient); break;
    default: break;
  }
}

// ---- Waiting ----------------------------------------------------------------------------
// A window manager that is just starting can lose a map request (two starts
// in a hundred, measured right after openbox came up): an unmapped window
// is asked for again this often, for this long.
constexpr int64_t kMapAskNs = 500'000'000;
constexpr int64_t kMapGiveUpNs = 10'000'000'000;

// Returns the wait's limit, shortened to the next repeated map request.
int AskMapsAgain(int timeoutMs) {
  const int64_t now = desktop::MonotonicNs();
  for (const auto& [key, w] : WindowTable()) {
    XWin* x = Native(*w);
    if (!x || !x->mapPending || w->minimized) continue;
    if (now - x->mapFirstAskedNs >= kMapGiveUpNs) {
      x->mapPending = false;
      continue;
    }
    if (now - x->mapAskedNs >= kMapAskNs) {
      if (desktop::Tracing()) desktop::Trace("map-again", desktop::WallMicros(), 0);
      XMapRaised(XDisplay(), x->id);
      x->mapAskedNs = now;
    }
    const int untilNext = int((x->mapAskedNs + kMapAskNs - now) / 1'000'000) + 1;
    timeoutMs = timeoutMs < 0 ? untilNext : std::min(timeoutMs, untilNext);
  }
  return timeoutMs;
}

// What waits for the first frames: the icons (the start's memory is given
// back after them, by the shared wait).
void SetPendingIcons() {
  for (const auto& [key, w] : WindowTable()) {
    XWin* x = Native(*w);
    if (x && x->iconPending && x->presentedOnce) {
      x->iconPending = false;
      SetIcon(*x);
    }
  }
}

bool Drain() { return HandleEvents(false); }

int BeforeWait(int timeoutMs) {
  timeoutMs = AskMapsAgain(timeoutMs);
  if (timeoutMs != 0) SetPendingIcons();
  FlushIfQueued();
  return timeoutMs;
}

bool Prepare(pollfd& connection) {
  connection = {ConnectionNumber(XDisplay()), POLLIN, 0};
  return true;
}

bool Read(const desktop::Polled& polled) { return polled.ready > 0 && HandleEvents(true); }

}  // namespace

bool Pump(int timeoutMs) {
  X11State& s = State();
  if (!s.display) return false;
  static const desktop::Connection connection{.drain = Drain,
                                              .beforeWait = BeforeWait,
                                              .prepare = Prepare,
                                              .read = Read,
                                              .quietAtNs = &s.quietAtNs,
                                              .now = desktop::MonotonicNs};
  return desktop::PumpConnection(connection, timeoutMs);
}

// Xlib's flush also reads the connection: a wait that follows no request
// spares it.
void FlushIfQueued() {
  X11State& s = State();
  if (NextRequest(XDisplay()) == s.flushedBefore) return;
  XFlush(XDisplay());
  s.flushedBefore = NextRequest(XDisplay());
}

bool HandleEvents(bool read) {
  Display* display = XDisplay();
  if (read) XEventsQueued(display, QueuedAfterReading);
  bool any = false;
  while (QLength(display) > 0) {
    XEvent e;
    XNextEvent(display, &e);
    Handle(e);
    any = true;
  }
  return any;
}

int WaitForConnection(int timeoutMs, bool orStop) {
  return desktop::PollConnection({ConnectionNumber(XDisplay()), POLLIN, 0}, timeoutMs, orStop)
      .ready;
}

}  // namespace w32::x11
