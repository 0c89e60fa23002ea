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

using Entry = const Backend* (*)();

// The module's entry, which returns its table (with the screen it has found).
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
    if (auto entry = reinterpret_cast<Entry>(dlsym(module, "marbelquist_wayland_backend"))) {
      return entry;
    }
    why = path + ": no backend in it";
  }
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  return nullptr;
}

bool Unavailable() { return false; }

}  // namespace

const Backend& WaylandBackend() {
  static const Entry entry = Load();
  if (entry) return *entry();
  static Backend none = [] {
    Backend b = X11Backend();  // never used past its init
    b.init = Unavailable;
    return b;
  }();
  return none;
}

}  // namespace w32
