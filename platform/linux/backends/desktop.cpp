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

double SnapScale(double s) {
  if (!(s > 0)) return 1;
  s = std::fmin(std::fmax(s, 1.0), 4.0);
  const double whole = std::round(s);
  return std::fabs(s - whole) <= 1.0 / 48 ? whole : s;
}

namespace {
double ParseScale(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != 0 || !(value >= 1 && value <= 4)) return 0;
  return SnapScale(value);
}
}  // namespace

double ScaleFromEnvironment() {
  if (double s = ParseScale(std::getenv("MARBELQUIST_SCALE"))) return s;
  // GDK_SCALE is an integer by its definition.
  const char* gdk = std::getenv("GDK_SCALE");
  if (double s = ParseScale(gdk); s && s == std::round(s)) return s;
  return 0;
}

bool Tracing() {
  static const bool on = [] {
    const char* value = std::getenv("MARBELQUIST_TRACE");
    return value && value[0] == '1';
  }();
  return on;
}

long long WallMicros() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

void Trace(const char* event, long long at, long long micros) {
  std::fprintf(stderr, "marbelquist-trace %s %lld %lld\n", event, at, micros);
}

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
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

std::string WaylandTried() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) return "no Wayland display";
  return std::string("cannot connect to Wayland display '") + display + "'";
}

Backend& Chosen();

bool Choose() {
  static int state = 0;  // 1 chosen, -1 failed
  if (state) return state > 0;
  desktop::CatchStopSignals();
  const bool onlyWayland = Is("MARBELQUIST_BACKEND", "wayland");
  const bool onlyX11 = Is("MARBELQUIST_BACKEND", "x11");
  if (!onlyWayland && X11Backend().init()) {
    Chosen() = X11Backend();
    return state = 1, true;
  }
  if (!onlyX11 && WaylandBackend().init()) {
    Chosen() = WaylandBackend();
    return state = 1, true;
  }
  std::string tried = onlyWayland ? WaylandTried()
                      : onlyX11   ? X11Tried()
                                  : X11Tried() + ", and " + WaylandTried();
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, tried.c_str());
  state = -1;
  return false;
}

bool NoPump(int) { return false; }
double OneScale() { return 1; }

Backend& Chosen() {
  static Backend chosen = [] {
    Backend b = X11Backend();  // a table whose init chooses; nothing else runs before it
    b.init = Choose;
    b.pump = NoPump;
    b.scale = OneScale;
    return b;
  }();
  return chosen;
}

}  // namespace

const Backend& DesktopBackend() { return Chosen(); }

void desktop::ScreenSizeChanged(POINT size) { Chosen().screen = size; }

}  // namespace w32
