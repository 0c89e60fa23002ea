// What the desktop backends (X11, Wayland) share: the stop signals, the
// wait around a connection, keys as Windows tells them, the minimum client
// size, the scale the user asked for, the start-up trace, giving back
// start-up memory, and the choice between them.
//
// Implements: a self-pipe for SIGINT and SIGTERM with a one-second
// deadline (desktop.cpp); the wait loop, virtual keys and key lParams, the
// minimum size, the reading of a scale (MARBELQUIST_SCALE, GDK_SCALE,
// Xft.dpi), MARBELQUIST_TRACE lines (desktop_common.cpp, compiled into the
// Wayland module too); the settle timer for ShedStartUpMemory;
// DesktopBackend, which picks X11 or Wayland at its init.
// Limits: one thread (the handlers only write to the pipe, set the alarm
// and end the process).
#pragma once

#include <poll.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/user32/user_internal.h"

namespace w32::desktop {

// ---- Stop signals ------------------------------------------------------------------------
// Installs the handlers once, first thing in main. Until LoopIsRunning is
// called a stop signal ends the process with 0 at once (nothing is running
// that could be lost); after it the signal writes to the pipe, the
// backend's wait turns it into a close request, and a process still there
// a second after the first stop ends with 0 (SIGALRM, which nothing else
// may use).
void CatchStopSignals();
void LoopIsRunning();
int StopFd();            // the pipe's read end for poll(), -1 when there is none
bool TakeStopRequest();  // true once after a stop signal; empties the pipe

// ---- Waiting on a connection ------------------------------------------------------------
// One poll of a display connection (fd -1: none, only the stop pipe) and,
// when asked, the stop pipe.
struct Polled {
  int ready = 0;      // poll's result
  short revents = 0;  // the connection's
  bool stop = false;  // the stop pipe is readable
};
Polled PollConnection(pollfd connection, int timeoutMs, bool orStop = true);

// What a backend's connection does at each step of the wait (PumpConnection).
struct Connection {
  // Hands out what has been read already; true when anything came.
  bool (*drain)();
  // Before a wait: sends what is held, and may shorten the wait (returns
  // the limit to use). Null: nothing to do.
  int (*beforeWait)(int timeoutMs);
  // Gets the connection ready to be polled; false when it cannot be (the
  // wait is skipped).
  bool (*prepare)(pollfd& connection);
  // After the poll (or in its place, ready -1): reads and hands out what
  // came; true when anything did.
  bool (*read)(const Polled& polled);
  int64_t* quietAtNs;  // when a poll last found nothing: the 2 ms quiet cache
  int64_t (*now)();    // the monotonic clock, ns (tests give their own)
};

// The table's pump for a connection: a stop signal closes every window
// (true); what is read already is handed out; before a wait that may last,
// the start's memory is given back once settled; a look (timeout 0) just
// after one that found the connection quiet does not poll again (the
// message loop looks before and after every message it hands out, and a
// tick would otherwise cost three polls where one says the same); then one
// poll of the connection and the stop pipe, and what came is read.
bool PumpConnection(const Connection& connection, int timeoutMs);

// ---- Keys ----------------------------------------------------------------------------------
// The Windows virtual key of a keysym at the key's first level (X11's and
// xkbcommon's numbers are the same): Enter, Escape, Space, letters and
// digits; 0 for every other key.
WPARAM VirtualKeyOf(uint32_t keysym);

// WM_KEYDOWN's and WM_KEYUP's lParam as Windows gives it: a repeat count of
// 1, bit 30 for a key that was already down (an auto-repeat), bit 31 for a
// release.
constexpr LPARAM kKeyPressed = 1;
constexpr LPARAM kKeyRepeated = 0x40000001;
constexpr LPARAM kKeyReleased = LPARAM(0xC0000001u);

// The keys held down, by the backend's own key code, for the repeat bit.
class HeldKeys {
 public:
  LPARAM Press(uint32_t key);    // WM_KEYDOWN's lParam
  LPARAM Release(uint32_t key);  // WM_KEYUP's lParam
  void Clear();                  // the keys went elsewhere
 private:
  std::vector<uint32_t> held_;
};

// ---- Sizes -------------------------------------------------------------------------------
// The smallest client size WM_GETMINMAXINFO allowed, logical pixels (0 or
// less where it allows none).
POINT MinimumClientSize(const Window& w);

// ---- Scale -------------------------------------------------------------------------------
// Every scale the desktop writes as text goes through one reading: a
// decimal number (digits with an optional fraction), blanks allowed around
// it; wholeOnly: digits only. Anything else (a sign, an exponent, hex,
// trailing letters) and zero are no scale: 0, so the caller takes its
// default. The number is divided by perUnit (96 for a dpi), then clamped to
// 1 to 4 and snapped like SnapScale: a value above 4 asks for the largest
// picture there is, not for the smallest.
double ParseScale(std::string_view text, double perUnit = 1, bool wholeOnly = false);
// MARBELQUIST_SCALE, else GDK_SCALE (whole numbers only), through
// ParseScale; 0 when neither says.
double ScaleFromEnvironment();
// A scale read from anywhere else (a compositor's 120ths):
// clamped to 1 to 4; within 1/48 of an integer it is that integer.
double SnapScale(double s);

// ---- Trace (MARBELQUIST_TRACE=1) ---------------------------------------------------------
bool Tracing();
long long WallMicros();  // since the epoch, comparable with a launcher's clock
void Trace(const char* event, long long at, long long micros);
int64_t MonotonicNs();
// A main window's map and presents (message boxes are not traced): start
// is TraceStart() before the present's work; mapping, that this present
// also maps the window.
long long TraceStart();  // 0 when not tracing
void TraceMap(bool box);
void TracePresent(long long start, bool box, bool mapping = false);

// ---- Start-up memory ---------------------------------------------------------------------
void NotePresent();      // a frame reached the screen
void ShedWhenSettled();  // call before a wait: gives the start's pages back once

}  // namespace w32::desktop

namespace w32 {
// The two desktop backends; each init fails quietly when its display server
// cannot be reached.
const Backend& X11Backend();
const Backend& WaylandBackend();
// Why the X display that opened cannot be used, or did not answer; empty
// when it simply could not be opened.
std::string X11Problem();
// The one place the Wayland module is loaded from for the executable at
// this path: the private library folder of the install (or the package)
// it belongs to, else the executable's own folder.
std::string WaylandModulePath(const std::string& executable);
// Why a module's folder (or file) with this status is not loaded for this
// user: owned by another user than root or them, or writable by others;
// empty when it may be.
std::string ModuleRefusal(const struct stat& info, bool folder, uid_t user);
// The Wayland module was missing, refused or unloadable (and said so).
bool WaylandModuleFailed();
// A table with no display behind it: every window slot does nothing (or
// fails), and init is the one given.
Backend WithoutDisplay(bool (*init)());
}  // namespace w32
