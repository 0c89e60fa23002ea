// System beeps.
//
// Implements: MessageBeep through libcanberra, which plays the desktop sound
// theme's event asynchronously: "dialog-information" for
// MB_ICONINFORMATION, "dialog-warning" for MB_ICONEXCLAMATION, "dialog-error"
// for MB_ICONHAND, "dialog-question" for MB_ICONQUESTION and "bell" for the
// rest. The context is created once, on the first beep. Every beep is also
// recorded for the test seams. The headless backend only records: a test
// run makes no noise.
// Limits: a failure (no sound card, no theme) is ignored and reported as
// success, as Windows does when it has no sound to play.
#include <canberra.h>

#include "platform/linux/testing.h"
#include "platform/linux/user_internal.h"

namespace w32 {
namespace {

struct SoundState {
  ca_context* context = nullptr;
  bool failed = false;          // creating the context failed once: stay quiet
  std::vector<UINT> beeps;
};

SoundState& Snd() {
  static SoundState state;
  return state;
}

const char* EventFor(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONASTERISK: return "dialog-information";
    case MB_ICONEXCLAMATION: return "dialog-warning";
    case MB_ICONHAND: return "dialog-error";
    case MB_ICONQUESTION: return "dialog-question";
    default: return "bell";
  }
}

ca_context* Context() {
  if (Snd().context || Snd().failed) return Snd().context;
  if (ca_context_create(&Snd().context) != CA_SUCCESS) {
    Snd().context = nullptr;
    Snd().failed = true;
  }
  return Snd().context;
}

}  // namespace

void ResetSound() { Snd().beeps.clear(); }

}  // namespace w32

using namespace w32;

BOOL MessageBeep(UINT type) {
  Snd().beeps.push_back(type);
  if (BackendIsHeadless()) return TRUE;
  if (ca_context* context = Context()) {
    ca_context_play(context, 0, CA_PROP_EVENT_ID, EventFor(type), CA_PROP_EVENT_DESCRIPTION,
                    "MarbelquistClock", nullptr);
  }
  return TRUE;
}

const std::vector<UINT>& win32_testing::Beeps() { return Snd().beeps; }
void win32_testing::ClearBeeps() { Snd().beeps.clear(); }
