// Opens the Wayland backend, a module of its own, when the clock is to run on
// Wayland: a clock on X11 never loads libwayland, xkbcommon or libdecor.
//
// Implements: WaylandBackend and WaylandModuleFailed. The module is loaded
// from one place only: for an installed executable (the install's or the
// package's bin/, fixed at build time) the private library folder that
// install put it in; for any other (a build tree, a copy) the executable's
// own folder. Never from a path the environment names, and never from a
// folder or file another user could have written: such a candidate is
// refused with one line. The checked folder and file are the ones loaded
// (opened once, loaded through the open file).
// Limits: a module that is missing, refused or does not load makes Wayland
// unavailable (its init fails), with one line saying why; it is never
// unloaded.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/wayland_host.h"

namespace w32 {

std::string WaylandModulePath(const std::string& executable) {
  constexpr const char* kModule = "marbelquist-wayland.so";
  const std::string folder = executable.substr(0, executable.rfind('/') + 1);
  // Each install's bin/ and the folder it put the module in.
  static const struct {
    const char* bin;
    const char* modules;
  } kInstalls[] = {{MQ_INSTALL_BIN_DIR "/", MQ_INSTALL_MODULE_DIR "/"},
                   {MQ_PACKAGE_BIN_DIR "/", MQ_PACKAGE_MODULE_DIR "/"}};
  for (const auto& install : kInstalls) {
    if (folder == install.bin) return install.modules + std::string(kModule);
  }
  return folder + kModule;
}

std::string ModuleRefusal(const struct stat& info, bool folder, uid_t user) {
  const char* what = folder ? "its folder" : "it";
  if (info.st_uid != 0 && info.st_uid != user) {
    return std::string(what) + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  }
  if (info.st_mode & (S_IWGRP | S_IWOTH)) {
    return std::string(what) + " can be written by other users";
  }
  return {};
}

namespace {

bool gModuleFailed = false;

std::string Executable() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

void SayNotLoaded(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "%s: the Wayland module at %s could not be loaded: %s\n",
               program_invocation_short_name, path.c_str(), why.c_str());
}

// The module at path, opened as it was checked; null after one line.
void* OpenChecked(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int fileFd = folderFd < 0 ? -1
                                  : openat(folderFd, path.c_str() + folder.size(),
                                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  std::string why;
  struct stat folderInfo {
  }, fileInfo{};
  if (fileFd < 0) {
    why = std::strerror(errno);
  } else if (fstat(folderFd, &folderInfo) != 0 || fstat(fileFd, &fileInfo) != 0) {
    why = std::strerror(errno);
  } else if (std::string refused = ModuleRefusal(folderInfo, true, geteuid()); !refused.empty()) {
    why = refused;
  } else if (std::string refused = ModuleRefusal(fileInfo, false, geteuid()); !refused.empty()) {
    why = refused;
  }
  void* module = nullptr;
  if (why.empty()) {
    // Through the open file: what is loaded is what was checked.
    const std::string opened = "/proc/self/fd/" + std::to_string(fileFd);
    module = dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* error = dlerror();
      why = error ? error : "dlopen failed";
      // dlerror names the descriptor's path: say the module's instead.
      if (why.compare(0, opened.size(), opened) == 0) why = why.substr(opened.size());
      if (why.compare(0, 2, ": ") == 0) why = why.substr(2);
    }
  }
  if (fileFd >= 0) close(fileFd);
  if (folderFd >= 0) close(folderFd);
  if (!module) SayNotLoaded(path, why);
  return module;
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

// The module's entry; null when there is none (it has been said why).
WaylandEntry Load() {
  const std::string executable = Executable();
  if (executable.empty()) return nullptr;
  const std::string path = WaylandModulePath(executable);
  void* module = OpenChecked(path);
  if (!module) return nullptr;
  if (auto entry = reinterpret_cast<WaylandEntry>(dlsym(module, kWaylandEntryName))) return entry;
  SayNotLoaded(path, "it has no Wayland backend in it");
  return nullptr;
}

bool Unavailable() { return false; }

// The module's table, or one whose init fails when there is none.
const Backend* Open() {
  if (const WaylandEntry entry = Load()) {
    if (const Backend* backend = entry(kWaylandHostAbi, &kHost)) return backend;
  }
  gModuleFailed = true;
  static const Backend none = WithoutDisplay(Unavailable);
  return &none;
}

}  // namespace

const Backend& WaylandBackend() {
  static const Backend* const backend = Open();
  return *backend;
}

bool WaylandModuleFailed() { return gModuleFailed; }

}  // namespace w32
