// The desktop backends' shared code that holds no state of the process:
// compiled into the executable and into the Wayland module alike, so both
// run the same lines (what holds state, the stop pipe and the start-up
// memory, is desktop.cpp's, reached by the module through its host table).
//
// Implements: see desktop.h (the wait, keys, sizes, scale, trace).
// Limits: none.
#include <X11/keysym.h>  // macros only: the keysym numbers, xkbcommon's too
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/linux/backends/desktop.h"

namespace w32::desktop {

// ---- Waiting on a connection ------------------------------------------------------------
Polled PollConnection(pollfd connection, int timeoutMs, bool orStop) {
  pollfd watched[2] = {connection, {StopFd(), POLLIN, 0}};
  const int ready = poll(watched, orStop && StopFd() >= 0 ? 2 : 1, timeoutMs);
  return {.ready = ready,
          .revents = ready > 0 ? watched[0].revents : short(0),
          .stop = ready > 0 && orStop && (watched[1].revents & POLLIN)};
}

namespace {
constexpr int64_t kQuietForNs = 2'000'000;

bool Stopped() {
  if (!TakeStopRequest()) return false;
  RequestCloseAll();
  return true;
}
}  // namespace

bool PumpConnection(const Connection& c, int timeoutMs) {
  if (Stopped()) return true;
  if (c.drain()) return true;
  if (c.beforeWait) timeoutMs = c.beforeWait(timeoutMs);
  if (timeoutMs != 0) ShedWhenSettled();
  if (timeoutMs == 0 && *c.quietAtNs >= 0 && c.now() - *c.quietAtNs < kQuietForNs) return false;
  pollfd connection{-1, POLLIN, 0};
  bool came = false;
  if (c.prepare(connection)) {
    const Polled polled = PollConnection(connection, timeoutMs);
    *c.quietAtNs = polled.ready == 0 ? c.now() : -1;
    came = c.read(polled);
  } else {
    came = c.read(Polled{.ready = -1});
  }
  return Stopped() || came;
}

// ---- Keys ----------------------------------------------------------------------------------
WPARAM VirtualKeyOf(uint32_t sym) {
  if (sym == XK_Return || sym == XK_KP_Enter) return VK_RETURN;
  if (sym == XK_Escape) return VK_ESCAPE;
  if (sym == XK_space) return VK_SPACE;
  if (sym >= XK_a && sym <= XK_z) return 'A' + (sym - XK_a);
  if (sym >= XK_A && sym <= XK_Z) return 'A' + (sym - XK_A);
  if (sym >= XK_0 && sym <= XK_9) return '0' + (sym - XK_0);
  return 0;
}

LPARAM HeldKeys::Press(uint32_t key) {
  if (std::find(held_.begin(), held_.end(), key) != held_.end()) return kKeyRepeated;
  held_.push_back(key);
  return kKeyPressed;
}

LPARAM HeldKeys::Release(uint32_t key) {
  held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
  return kKeyReleased;
}

void HeldKeys::Clear() { held_.clear(); }

// ---- Sizes -------------------------------------------------------------------------------
POINT MinimumClientSize(const Window& w) {
  return {w.minTrack.x - kFrameWidth, w.minTrack.y - kFrameHeight};
}

double SnapScale(double s) {
  if (!(s > 0)) return 1;
  s = std::fmin(std::fmax(s, 1.0), 4.0);
  const double whole = std::round(s);
  return std::fabs(s - whole) <= 1.0 / 48 ? whole : s;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number, exactly as far as 15 significant digits go; -1 when the text
// is not a decimal number. Written out rather than strtod, which also takes
// hex, exponents and "inf".
double ParseDecimal(std::string_view text, bool wholeOnly) {
  size_t at = 0, end = text.size();
  while (at < end && IsBlank(text[at])) ++at;
  while (end > at && IsBlank(text[end - 1])) --end;
  constexpr int kDigits = 15;  // below 2^53: the mantissa is exact
  uint64_t mantissa = 0;
  int significant = 0, fraction = 0;
  bool digits = false, huge = false;
  for (; at < end && IsDigit(text[at]); ++at) {
    digits = true;
    if (significant == kDigits) {
      huge = true;  // far beyond any scale; clamped by the caller
      continue;
    }
    mantissa = mantissa * 10 + uint64_t(text[at] - '0');
    if (mantissa) ++significant;
  }
  if (at < end && text[at] == '.' && !wholeOnly) {
    for (++at; at < end && IsDigit(text[at]); ++at) {
      digits = true;
      if (significant == kDigits || fraction == 300) continue;
      mantissa = mantissa * 10 + uint64_t(text[at] - '0');
      if (mantissa) ++significant;
      ++fraction;
    }
  }
  if (!digits || at != end) return -1;
  if (huge) return 1e300;
  // One division: 125 / 100 is 1.25 exactly, where adding tenths is not.
  double divisor = 1;
  for (int i = 0; i < fraction; ++i) divisor *= 10;
  return double(mantissa) / divisor;
}

}  // namespace

double ParseScale(std::string_view text, double perUnit, bool wholeOnly) {
  const double value = ParseDecimal(text, wholeOnly);
  if (!(value > 0) || !(perUnit > 0)) return 0;
  return SnapScale(value / perUnit);
}

double ScaleFromEnvironment() {
  auto read = [](const char* name, bool wholeOnly) {
    const char* text = std::getenv(name);
    return text ? ParseScale(text, 1, wholeOnly) : 0.0;
  };
  if (double s = read("MARBELQUIST_SCALE", false)) return s;
  return read("GDK_SCALE", true);  // an integer by its definition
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

long long TraceStart() { return Tracing() ? WallMicros() : 0; }

void TraceMap(bool box) {
  if (Tracing() && !box) Trace("map", WallMicros(), 0);
}

void TracePresent(long long start, bool box, bool mapping) {
  if (!Tracing() || box) return;
  const long long end = WallMicros();
  if (mapping) Trace("map", end, 0);
  Trace("present", end, end - start);
}

}  // namespace w32::desktop
