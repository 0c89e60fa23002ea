// libFuzzer target: the soak's event stream, its choices read from the input
// bytes, against a fresh main window per input. A broken invariant aborts.
//
// Build and run (a clang build of its own):
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
//         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMQ_FUZZ=ON -DMQ_SANITIZE=ON -DMQ_BUILD_BENCH=OFF
//   cmake --build build/fuzz --target fuzz_events
//   build/fuzz/tests/fuzz_events WORK_DIR tests/fuzz/corpus -fork=6 -max_len=2048 \
//         -rss_limit_mb=6000 -max_total_time=600
// Replay only: build/fuzz/tests/fuzz_events tests/fuzz/corpus/*
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/testing/testing.h"
#include "soak_rig.h"

namespace {

// Long enough for a burst of laps or alarms, short enough to stay fast.
constexpr int MaxEvents = 400;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32_testing::UseHeadless();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  soak::ByteSource source(data, size);
  soak::Rig rig;
  for (int i = 0; i < MaxEvents && !source.Done(); ++i) {
    const char* name = rig.Step(source);
    for (const std::string& line : rig.Check()) {
      std::fprintf(stderr, "broken after event %d (%s): %s\n", i, name, line.c_str());
      std::abort();
    }
  }
  return 0;
}
