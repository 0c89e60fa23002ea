// The tick that paints nothing, on the real clock and the real loop: it
// allocates nothing, whatever runs off screen.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "support/app_harness.h"

// Every allocation of the thread that runs the window is counted (the
// layer's start-up threads may still be reading fonts): through the
// sanitizer's hook where AddressSanitizer owns malloc, else by standing in
// for malloc itself.
namespace {
std::atomic<uint64_t> gAllocations{0};
const pthread_t gWindowThread = pthread_self();
void Counted() {
  if (pthread_equal(pthread_self(), gWindowThread)) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  }
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define MQ_ASAN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MQ_ASAN_MALLOC 1
#endif
#endif

#ifdef MQ_ASAN_MALLOC
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) { Counted(); }
void OnFree(const volatile void*) {}
void StartCounting() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  ASSERT_TRUE(installed);
}
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* old, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* malloc(size_t size) {
  Counted();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Counted();
  return __libc_calloc(count, size);
}
void* realloc(void* old, size_t size) {
  Counted();
  return __libc_realloc(old, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Counted();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  Counted();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
namespace {
void StartCounting() {}
}  // namespace
#endif

namespace {

namespace wt = win32_testing;

uint64_t Allocations() { return gAllocations.load(std::memory_order_relaxed); }

class QuietTick : public harness::AppTest {};

TEST_F(QuietTick, ATickThatPaintsNothingAllocatesNothing) {
  HWND window = harness::OpenMainWindow();
  ASSERT_NE(window, nullptr);
  wt::UseRealClock();
  // Alarms that are not due and a countdown and a stopwatch running off their
  // pages: the dashboard still repaints once a second only.
  gApp.alarms.alarms.push_back({(gApp.alarms.editorHour + 2) % 24, 30, true, 0});
  gApp.alarms.alarms.push_back({(gApp.alarms.editorHour + 5) % 24, 0, true, 0});
  HandleAction(static_cast<int32_t>(Action::CountdownStartPause), 0);
  HandleAction(static_cast<int32_t>(Action::StopwatchStartPause), 0);
  StartCounting();
  // The counter itself counts: a malloc the compiler cannot see through.
  void* (*volatile probe)(size_t) = std::malloc;
  const uint64_t beforeProbe = Allocations();
  std::free(probe(24));
  ASSERT_EQ(Allocations() - beforeProbe, 1u) << "the allocation counter counts nothing";

  // The clock read on its own: twenty reads a second of the same second.
  SYSTEMTIME first{}, last{};
  GetLocalTime(&first);
  uint64_t before = Allocations();
  for (int i = 0; i < 1000; ++i) GetLocalTime(&last);
  if (first.wSecond == last.wSecond) {
    EXPECT_EQ(Allocations() - before, 0u) << "GetLocalTime allocates within a second";
  }

  int quiet = 0;
  int painting = 0;
  // Until twenty quiet ticks and a repainting one were seen; a slow machine
  // gets more time, not fewer ticks.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG msg{};
  while ((quiet < 20 || painting < 1) && std::chrono::steady_clock::now() < end && !HasFailure()) {
    const uint16_t second = gApp.lastPaintedSecond;
    before = Allocations();
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    const bool tick = msg.message == WM_TIMER;
    DispatchMessageW(&msg);
    if (!tick) continue;
    if (gApp.lastPaintedSecond != second) {
      ++painting;
      continue;
    }
    ++quiet;
    EXPECT_EQ(Allocations() - before, 0u) << "quiet tick " << quiet;
  }
  EXPECT_GE(quiet, 20);
  EXPECT_GE(painting, 1);
  DestroyWindow(window);
}

}  // namespace
