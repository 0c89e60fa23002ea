// The Wayland module as the clock opens it: from one folder only, and
// through its one entry, which takes the host table of the version it was
// built for and refuses any other, saying so in one line, before it touches
// the table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/wayland_host.h"

namespace {

// The size test comes first because the offset is unsigned: a text shorter than the ending would
// make text.size() - end.size() wrap to a huge position, and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(WaylandModule, AnInstalledClockLoadsFromItsInstallsFolderAnyOtherFromItsOwn) {
  const std::string module = "/marbelquist-clock/marbelquist-wayland.so";
  // The package's and `cmake --install`'s clocks: their private library folder.
  for (const char* installed :
       {"/usr/bin/marbelquist-clock", MQ_INSTALL_PREFIX "/bin/marbelquist-clock"}) {
    // Only the path is worked out here; nothing is loaded, so neither install has to exist on the
    // machine running the test.
    const std::string path = w32::WaylandModulePath(installed);
    // The prefix is whatever stands before the last "/bin/": "/usr/bin/marbelquist-clock" gives
    // "/usr", and the module is then looked for below "/usr/lib/".
    const std::string prefix =
        std::string(installed).substr(0, std::string(installed).rfind("/bin/"));
    // rfind with position 0 can match only at the very start, so this is a starts-with test. Start
    // and end are checked apart, which leaves room for a subfolder between "/lib/" and the clock's
    // own.
    EXPECT_EQ(path.rfind(prefix + "/lib/", 0), 0u) << path;
    EXPECT_TRUE(EndsWith(path, module)) << path;
  }
  // A copy anywhere else, even in a tree that looks installed: its own folder.
  EXPECT_EQ(w32::WaylandModulePath("/tmp/x/app/marbelquist-clock"),
            "/tmp/x/app/marbelquist-wayland.so");
  EXPECT_EQ(w32::WaylandModulePath("/tmp/x/bin/marbelquist-clock"),
            "/tmp/x/bin/marbelquist-wayland.so");
  EXPECT_EQ(w32::WaylandModulePath("/home/u/clock/build/release/marbelquist-clock"),
            "/home/u/clock/build/release/marbelquist-wayland.so");
}

// The owner and mode are made up in memory, so the rule can be tried for root and for foreign
// users without creating files or changing their owners.
TEST(WaylandModule, AFolderOrFileAnotherUserCouldHaveWrittenIsRefused) {
  const uid_t me = 1000;
  // Each refusing row breaks one rule only: 0775 and 01777 add write bits for group or others to
  // an accepted owner, while uid 1001 comes with modes that only the owner could write. The sticky
  // bit in 01777 does not excuse the folder.
  const struct {
    uid_t owner;
    mode_t mode;
    bool folder;
    const char* refusal;  // empty: loaded
  } cases[] = {
      {me, S_IFDIR | 0755, true, ""},
      {0, S_IFDIR | 0755, true, ""},
      {me, S_IFREG | 0644, false, ""},
      {0, S_IFREG | 0555, false, ""},
      {me, S_IFDIR | 0775, true, "its folder can be written by other users"},
      {me, S_IFDIR | 01777, true, "its folder can be written by other users"},
      {me, S_IFREG | 0664, false, "it can be written by other users"},
      {0, S_IFREG | 0646, false, "it can be written by other users"},
      {1001, S_IFDIR | 0755, true, "its folder belongs to another user (uid 1001)"},
      {1001, S_IFREG | 0444, false, "it belongs to another user (uid 1001)"},
  };
  for (const auto& c : cases) {
    // Everything but owner and mode stays zero, so the answer may depend on no other field of the
    // stat record.
    struct stat info {};
    info.st_uid = c.owner;
    info.st_mode = c.mode;
    EXPECT_EQ(w32::ModuleRefusal(info, c.folder, me), c.refusal) << c.owner << " " << c.mode;
  }
}

// Loads the built module and looks up its entry by name. The handle is never closed, so the
// returned pointer stays valid for the rest of the process. A failed load or lookup gives null,
// which callers must check before calling.
w32::WaylandEntry OpenEntry() {
  // RTLD_NOW resolves the module's functions during the load, so a missing symbol fails here with
  // a message instead of at some later call.
  void* module = dlopen(MQ_WAYLAND_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (!module) ADD_FAILURE() << dlerror();
  return module ? reinterpret_cast<w32::WaylandEntry>(dlsym(module, w32::kWaylandEntryName))
                : nullptr;
}

TEST(WaylandModule, RefusesAHostOfAnotherVersionInOneLine) {
  const w32::WaylandEntry entry = OpenEntry();
  ASSERT_NE(entry, nullptr);
  const w32::WaylandHost host{};  // never called: the version is checked first
  // One below, one above and zero: the version must match exactly, so a newer host is turned away
  // just like an older one.
  for (int abi : {w32::kWaylandHostAbi - 1, w32::kWaylandHostAbi + 1, 0}) {
    // The capture is opened and closed within each round, so the newline count below covers a
    // single refusal.
    testing::internal::CaptureStderr();
    EXPECT_EQ(entry(abi, &host), nullptr) << abi;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("Wayland module was built for host version " +
                        std::to_string(w32::kWaylandHostAbi) + ", not " + std::to_string(abi)),
              std::string::npos)
        << said;
  }
}

TEST(WaylandModule, GivesItsWholeTableToAHostOfItsVersion) {
  const w32::WaylandEntry entry = OpenEntry();
  ASSERT_NE(entry, nullptr);
  const w32::WaylandHost host{};
  // Capturing around the call proves that an accepted host causes no output at all.
  testing::internal::CaptureStderr();
  const w32::Backend* backend = entry(w32::kWaylandHostAbi, &host);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(backend, nullptr);
  // Casting to a plain pointer lets one loop check functions of different types. The list is kept
  // by hand: a slot added to the backend is checked only once it is entered here.
  const void* slots[] = {
      reinterpret_cast<const void*>(backend->init),
      reinterpret_cast<const void*>(backend->createWindow),
      reinterpret_cast<const void*>(backend->destroyWindow),
      reinterpret_cast<const void*>(backend->showWindow),
      reinterpret_cast<const void*>(backend->setTitle),
      reinterpret_cast<const void*>(backend->setTopmost),
      reinterpret_cast<const void*>(backend->setMinimized),
      reinterpret_cast<const void*>(backend->applyGeometry),
      reinterpret_cast<const void*>(backend->beginPaint),
      reinterpret_cast<const void*>(backend->endPaint),
      reinterpret_cast<const void*>(backend->frameOf),
      reinterpret_cast<const void*>(backend->pump),
      reinterpret_cast<const void*>(backend->screen),
      reinterpret_cast<const void*>(backend->scale),
  };
  for (const void* slot : slots) EXPECT_NE(slot, nullptr);
}

}  // namespace
