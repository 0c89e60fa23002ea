// The shared parts of the desktop backends, and the choice between them.
//
// Implements: see desktop.h. DesktopBackend tries Wayland first when
// WAYLAND_DISPLAY or WAYLAND_SOCKET names a compositor, then X11 when
// DISPLAY opens, then Wayland's default socket; MARBELQUIST_BACKEND=x11 or
// =wayland tries only that one. With neither, one line on stderr naming
// what was tried, and window creation fails.
// Limits: the choice is made once per process.
#include "platform/linux/backends/desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>  // program_invocation_short_name
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace w32::desktop {
namespace {

volatile sig_atomic_t gStopRequested = 0;
volatile sig_atomic_t gLoopRunning = 0;
volatile sig_atomic_t gDeadlineSet = 0;
int gStopPipe[2] = {-1, -1};

// The app keeps nothing on disk: ending here loses nothing a close keeps.
void OnDeadline(int) { _exit(0); }

void OnStopSignal(int) {
  if (!gLoopRunning) _exit(0);
  gStopRequested = 1;
  const int saved = errno;
  // The loop turns the stop into a close; a loop that cannot get to it (a
  // write blocked on a server that stopped reading) is ended a second
  // after the first stop. Later stops do not move that second.
  if (!gDeadlineSet) {
    gDeadlineSet = 1;
    alarm(1);
  }
  const char byte = 1;
  const ssize_t written = write(gStopPipe[1], &byte, 1);  // a full pipe already says it
  static_cast<void>(written);
  errno = saved;
}

}  // namespace

void CatchStopSignals() {
  static bool done = false;
  if (done) return;
  done = true;
  if (pipe2(gStopPipe, O_NONBLOCK | O_CLOEXEC) != 0) gStopPipe[0] = gStopPipe[1] = -1;
  struct sigaction deadline {};
  deadline.sa_handler = OnDeadline;
  sigemptyset(&deadline.sa_mask);
  sigaction(SIGALRM, &deadline, nullptr);
  // The deadline is ours: a mask inherited from the parent must not hold it.
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    // A signal the parent set to be ignored stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void LoopIsRunning() { gLoopRunning = 1; }

int StopFd() { return gStopPipe[0]; }

bool TakeStopRequest() {
  if (!gStopRequested) return false;
  gStopRequested = 0;
  char bytes[16];
  while (gStopPipe[0] >= 0 && read(gStopPipe[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}

namespace {
// What only the start needed is given back this long after the first frame.
constexpr int64_t kSettledNs = 2000000000;
int64_t gFirstPresentNs = -1;
bool gShed = false;
}  // namespace

void NotePresent() {
  if (gFirstPresentNs < 0) gFirstPresentNs = MonotonicNs();
}

void ShedWhenSettled() {
  if (gShed || gFirstPresentNs < 0 || MonotonicNs() - gFirstPresentNs < kSettledNs) return;
  gShed = true;
  ShedStartUpMemory();
}

}  // namespace w32::desktop

namespace w32 {
namespace {

bool Is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

std::string X11Tried() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "no X display (DISPLAY is not set)";
  if (std::string problem = X11Problem(); !problem.empty()) return problem;
  return std::string("cannot open display '") + display + "' (X11)";
}

// Empty when there was no module to try the display with: it has said so.
std::string WaylandTried() {
  if (WaylandModuleFailed()) return {};
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) return "no Wayland display";
  return std::string("cannot connect to Wayland display '") + display + "'";
}

bool Named(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

bool WaylandNamed() { return Named("WAYLAND_DISPLAY") || Named("WAYLAND_SOCKET"); }

const Backend* gChosen = nullptr;

bool Choose() {
  static int state = 0;  // 1 chosen, -1 failed
  if (state) return state > 0;
  desktop::CatchStopSignals();
  const bool onlyWayland = Is("MARBELQUIST_BACKEND", "wayland");
  const bool onlyX11 = Is("MARBELQUIST_BACKEND", "x11");
  // A Wayland session offers DISPLAY too (XWayland), where the clock would
  // be stretched to the desktop's scale: its compositor comes first.
  if (!onlyX11 && WaylandNamed() && WaylandBackend().init()) {
    gChosen = &WaylandBackend();
    return state = 1, true;
  }
  if (!onlyWayland && X11Backend().init()) {
    gChosen = &X11Backend();
    return state = 1, true;
  }
  if (!onlyX11 && !WaylandNamed() && WaylandBackend().init()) {
    gChosen = &WaylandBackend();
    return state = 1, true;
  }
  std::string tried = onlyWayland ? "" : X11Tried();
  if (const std::string wayland = onlyX11 ? "" : WaylandTried(); !wayland.empty()) {
    tried += (tried.empty() ? "" : ", and ") + wayland;
  }
  if (!tried.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, tried.c_str());
  }
  state = -1;
  return false;
}

bool NoWindow(Window&) { return false; }
void NoChange(Window&) {}
void NoShow(Window&, bool) {}
cairo_surface_t* NoSurface(Window&) { return nullptr; }
bool NoPump(int) { return false; }
POINT NoScreen() { return {1920, 1080}; }
double OneScale() { return 1; }

}  // namespace

Backend WithoutDisplay(bool (*init)()) {
  return {
      .init = init,
      .createWindow = NoWindow,
      .destroyWindow = NoChange,
      .showWindow = NoShow,
      .setTitle = NoChange,
      .setTopmost = NoChange,
      .setMinimized = NoChange,
      .applyGeometry = NoChange,
      .beginPaint = NoSurface,
      .endPaint = NoChange,
      .frameOf = NoSurface,
      .pump = NoPump,
      .screen = NoScreen,
      .scale = OneScale,
  };
}

const Backend& DesktopBackend() {
  if (gChosen) return *gChosen;
  // Before the choice (and after it failed) there is no window to serve:
  // the first window's init makes the choice.
  static const Backend unchosen = WithoutDisplay(Choose);
  return unchosen;
}

}  // namespace w32
