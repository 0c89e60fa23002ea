// The shared parts of the desktop backends, and the choice between them.
//
// Implements: see desktop.h. DesktopBackend tries X11 when DISPLAY opens
// (unless MARBELQUIST_BACKEND=wayland), else Wayland (unless
// MARBELQUIST_BACKEND=x11); with neither, one line on stderr naming what was
// tried, and window creation fails.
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
int gStopPipe[2] = {-1, -1};

void OnStopSignal(int) {
  if (!gLoopRunning) _exit(0);
  gStopRequested = 1;
  const int saved = errno;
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

const Backend* gChosen = nullptr;

bool Choose() {
  static int state = 0;  // 1 chosen, -1 failed
  if (state) return state > 0;
  desktop::CatchStopSignals();
  const bool onlyWayland = Is("MARBELQUIST_BACKEND", "wayland");
  const bool onlyX11 = Is("MARBELQUIST_BACKEND", "x11");
  if (!onlyWayland && X11Backend().init()) {
    gChosen = &X11Backend();
    return state = 1, true;
  }
  if (!onlyX11 && WaylandBackend().init()) {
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
