// System beeps.
//
// Implements: MessageBeep through libcanberra, playing the desktop sound
// theme's event: "dialog-information" for MB_ICONINFORMATION,
// "dialog-warning" for MB_ICONEXCLAMATION, "dialog-error" for MB_ICONHAND,
// "dialog-question" for MB_ICONQUESTION and "bell" for the rest. Every beep
// is also reported to the test hook; a backend with a sound of its own plays
// it instead (the headless one plays nothing, so a test run makes no noise).
// libcanberra and the sound stack behind it are opened with dlopen at the
// first beep, so a clock that never beeps never loads them. Before that,
// ALSA (which libcanberra's driver uses) is given an error handler that drops
// its messages: without a sound card every attempt would otherwise print a
// screenful of "ALSA lib ..." lines to stderr.
// libcanberra's ALSA driver can take half a second inside ca_context_play,
// so the sounds are played by one worker thread, started on the first beep,
// which owns the context (created once, lazily). At most a few beeps wait;
// more are dropped, as a burst of identical beeps says nothing more.
// Limits: a failure (no libcanberra, no sound card, no theme) is ignored and
// reported as success, as Windows does when it has no sound to play. The
// ALSA handler is the process's: ALSA's messages are dropped from then on,
// whoever asks ALSA for a sound.
#include <dlfcn.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/linux/hooks.h"
#include "platform/linux/user32/user_internal.h"

namespace w32 {
namespace {

constexpr size_t kMaxWaiting = 4;

// The part of libcanberra's and ALSA's public C interfaces used here,
// declared from their documentation since nothing of either is linked.
struct CaContext;
using CaContextCreate = int (*)(CaContext** context);
using CaContextPlay = int (*)(CaContext* context, uint32_t id, ...);  // key, value, ..., nullptr
constexpr int kCaSuccess = 0;
constexpr const char* kCaPropEventId = "event.id";
constexpr const char* kCaPropEventDescription = "event.description";

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

struct Sound {
  CaContext* context = nullptr;
  CaContextPlay play = nullptr;
};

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

// Loaded here, before libcanberra's driver loads it, so the handler is in
// place for the driver's first call. Where there is no ALSA there is nothing
// to silence. Neither library is ever closed.
void SilenceAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(DropAlsaMessage);
}

Sound OpenSound() {
  SilenceAlsa();
  void* canberra = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!canberra) return {};
  auto create = reinterpret_cast<CaContextCreate>(dlsym(canberra, "ca_context_create"));
  auto play = reinterpret_cast<CaContextPlay>(dlsym(canberra, "ca_context_play"));
  CaContext* context = nullptr;
  if (!create || !play || create(&context) != kCaSuccess || !context) return {};
  return {context, play};
}

void PlayForever() {
  const Sound sound = OpenSound();
  for (;;) {
    std::unique_lock<std::mutex> hold(P().lock);
    P().wake.wait(hold, [] { return !P().waiting.empty(); });
    const char* event = P().waiting.front();
    P().waiting.pop_front();
    hold.unlock();
    if (sound.context) {
      sound.play(sound.context, 0, kCaPropEventId, event, kCaPropEventDescription,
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
  if (auto play = CurrentBackend().playSound) {
    play(EventFor(type));
  } else {
    Play(EventFor(type));
  }
  return TRUE;
}
