// Opens the Wayland backend, a module of its own, when the clock is to run on
// Wayland: a clock on X11 never loads libwayland, xkbcommon or libdecor.
//
// Implements: WaylandBackend. The module is looked for beside the executable's
// installed private library folder (bin/../lib/<arch>/marbelquist-clock/), then in
// the executable's own folder (a build tree); never on a path from the
// environment, so nothing outside the installation decides what is loaded.
// Limits: a module that is missing or does not load makes Wayland unavailable
// (its init fails, with one line saying why); it is never unloaded.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <climits>
#include <cstdio>
#include <string>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/wayland_host.h"

namespace w32 {
namespace {

constexpr const char* kModule = "marbelquist-wayland.so";

std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, size_t(n));
  return exe.substr(0, exe.rfind('/') + 1);
}

// Everything of the layer the module calls, and nothing more.
const WaylandHost kHost{
    .peekWindow = PeekWindowRecord,
    .clientWidth = [](const Window* w) { return ClientWidth(*w); },
    .clientHeight = [](const Window* w) { return ClientHeight(*w); },
    .invalidateShownWindows = InvalidateShownWindows,
    .requestCloseAll = RequestCloseAll,
    .windowScale = WindowScale,
    .pushInputMessage = PushInputMessage,
    .pushInputKind = PushInputKind,
    .damage = [](const RetainedPicture* picture) { return &Damage(picture); },
    .clearDamage = ClearDamage,
    .createSurfaceDc = CreateSurfaceDc,
    .destroySurfaceDc = DestroySurfaceDc,
    .fillRect = FillRect,
    .stopFd = desktop::StopFd,
    .takeStopRequest = desktop::TakeStopRequest,
    .loopIsRunning = desktop::LoopIsRunning,
    .notePresent = desktop::NotePresent,
    .shedWhenSettled = desktop::ShedWhenSettled,
};

using Entry = WaylandEntry;

// The module's entry.
Entry Load() {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return nullptr;
  std::string why;
  for (const std::string& path : {folder + "../" MQ_MODULE_DIR "/" + kModule, folder + kModule}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      why = dlerror();
      continue;
    }
    if (auto entry = reinterpret_cast<Entry>(dlsym(module, kWaylandEntryName))) {
      return entry;
    }
    why = path + ": no backend in it";
  }
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  return nullptr;
}

bool Unavailable() { return false; }

// The module's table, or one whose init fails when there is none.
const Backend* Open() {
  if (const Entry entry = Load()) {
    if (const Backend* backend = entry(kWaylandHostAbi, &kHost)) return backend;
  }
  static const Backend none = WithoutDisplay(Unavailable);
  return &none;
}

}  // namespace

const Backend& WaylandBackend() {
  static const Backend* const backend = Open();
  return *backend;
}

}  // namespace w32
