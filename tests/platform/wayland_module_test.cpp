// The Wayland module as the clock opens it: its one entry takes the host
// table of the version it was built for and refuses any other, saying so in
// one line, before it touches the table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/linux/backends/wayland_host.h"

namespace {

w32::WaylandEntry OpenEntry() {
  void* module = dlopen(MQ_WAYLAND_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (!module) ADD_FAILURE() << dlerror();
  return module ? reinterpret_cast<w32::WaylandEntry>(dlsym(module, w32::kWaylandEntryName))
                : nullptr;
}

TEST(WaylandModule, RefusesAHostOfAnotherVersionInOneLine) {
  const w32::WaylandEntry entry = OpenEntry();
  ASSERT_NE(entry, nullptr);
  const w32::WaylandHost host{};  // never called: the version is checked first
  for (int abi : {w32::kWaylandHostAbi - 1, w32::kWaylandHostAbi + 1, 0}) {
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
  testing::internal::CaptureStderr();
  const w32::Backend* backend = entry(w32::kWaylandHostAbi, &host);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(backend, nullptr);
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
