// The desktop backends' shared code that holds no state of the process:
// compiled into the executable and into the Wayland module alike, so both
// run the same lines (what holds state, the stop pipe and the start-up
// memory, is desktop.cpp's, reached by the module through its host table).
//
// Implements: see desktop.h (scale, trace).
// Limits: none.
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/linux/backends/desktop.h"

namespace w32::desktop {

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

}  // namespace w32::desktop
