// The desktop backends' shared code that holds no state of the process:
// compiled into the executable and into the Wayland module alike, so both
// run the same lines (what holds state, the stop pipe and the start-up
// memory, is desktop.cpp's, reached by the module through its host table).
//
// Implements: see desktop.h (scale, trace).
// Limits: none.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/backends/desktop.h"

namespace w32::desktop {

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

}  // namespace w32::desktop
