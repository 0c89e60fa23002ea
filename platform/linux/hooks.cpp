// The test hooks' table, empty in the shipped program, and the backend choice
// that follows it.
//
// Implements: w32::TestHooks, w32::CurrentBackend,
// w32::WindowScale.
// Limits: none.
#include "platform/linux/hooks.h"

#include <algorithm>
#include <cmath>

#include "platform/linux/user32/user_internal.h"

namespace w32 {

Hooks& TestHooks() {
  static Hooks hooks;
  return hooks;
}

const Backend& CurrentBackend() {
  const Backend* replaced = TestHooks().backend;
  return replaced ? *replaced : DesktopBackend();
}

double WindowScale() {
  const double s = CurrentBackend().scale();
  return std::isfinite(s) ? std::clamp(s, 1.0, 4.0) : 1.0;
}

}  // namespace w32
