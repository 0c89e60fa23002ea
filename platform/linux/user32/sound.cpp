// System beeps.
//
// Implements: MessageBeep through libcanberra, playing the desktop sound
// theme's event: "dialog-information" for MB_ICONINFORMATION,
// "dialog-warning" for MB_ICONEXCLAMATION, "dialog-error" for MB_ICONHAND,
// "dialog-question" for MB_ICONQUESTION and "bell" for the rest. Every beep
// is also reported to the test hook; on a test backend it is only reported,
// so a test run makes no noise.
// libcanberra's ALSA driver can take half a second inside ca_context_play,
// so the sounds are played by one worker thread, started on the first beep,
// which owns the context (created once, lazily). At most a few beeps wait;
// more are dropped, as a burst of identical beeps says nothing more.
// Limits: a failure (no sound card, no theme) is ignored and reported as
// success, as Windows does when it has no sound to play.
#include <canberra.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/linux/hooks.h"
#include "platform/linux/user32/user_internal.h"

namespace w32 {
namespace {

constexpr size_t kMaxWaiting = 4;

struct Player {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<const char*> waiting;  // event ids to play
  bool started = false;
};

Player& P() {
  static Player* player = new Player;  // lives as long as its detached thread
  return *player;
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

void PlayForever() {
  ca_context* context = nullptr;
  if (ca_context_create(&context) != CA_SUCCESS) context = nullptr;
  for (;;) {
    std::unique_lock<std::mutex> hold(P().lock);
    P().wake.wait(hold, [] { return !P().waiting.empty(); });
    const char* event = P().waiting.front();
    P().waiting.pop_front();
    hold.unlock();
    if (context) {
      ca_context_play(context, 0, CA_PROP_EVENT_ID, event, CA_PROP_EVENT_DESCRIPTION,
                      "MarbelquistClock", nullptr);
    }
  }
}

void Play(const char* event) {
  std::lock_guard<std::mutex> hold(P().lock);
  if (!P().started) {
    std::thread(PlayForever).detach();
    P().started = true;
  }
  if (P().waiting.size() < kMaxWaiting) P().waiting.push_back(event);
  P().wake.notify_one();
}

}  // namespace

}  // namespace w32

using namespace w32;

BOOL MessageBeep(UINT type) {
  if (auto hook = TestHooks().beeped) hook(type);
  if (!BackendIsHeadless()) Play(EventFor(type));
  return TRUE;
}
