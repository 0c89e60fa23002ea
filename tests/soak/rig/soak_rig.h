// A random stream of user and clock events fed to the real main window on the
// headless backend, with the state invariants checked after every event.
// Shared by the soak driver, the soak tests and the fuzz target: the only
// difference between them is where the stream's choices come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace soak {

// Where the stream's choices come from.
class Source {
 public:
  virtual ~Source() = default;
  // A value in [0, bound); bound > 0.
  virtual uint32_t Pick(uint32_t bound) = 0;
  // True once a finite source has nothing left.
  virtual bool Done() const { return false; }
};

// Seeded pseudo-random choices (splitmix64), the same stream for the same seed.
class RandomSource : public Source {
 public:
  explicit RandomSource(uint64_t seed) : state_(seed) {}
  uint32_t Pick(uint32_t bound) override;

 private:
  uint64_t state_;
};

// Choices read from a byte string (the fuzzer's input); done when it runs out.
class ByteSource : public Source {
 public:
  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Pick(uint32_t bound) override;
  bool Done() const override { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct Stats {
  uint64_t events = 0;
  uint64_t paints = 0;
  uint64_t boxes = 0;
  uint64_t maxAlarms = 0;
  uint64_t maxLaps = 0;
  int32_t minShownYear = 9999;  // the calendar's range over the run
  int32_t maxShownYear = 1601;
};

// The real main window, created fresh; one per process at a time.
class Rig {
 public:
  // Resets the layer, fakes the clock, creates and shows the window, drawn at
  // that desktop scale.
  explicit Rig(double scale = 1);
  ~Rig();  // destroys the window and resets the layer

  // Applies one event drawn from the source; returns its name.
  const char* Step(Source& source);
  // Every broken invariant, as readable lines; empty when all hold.
  std::vector<std::string> Check();

  HWND window() const { return window_; }
  const Stats& stats() const { return stats_; }

 private:
  void Pump();
  HWND window_ = nullptr;
  int lastPaints_ = 0;
  Stats stats_;
};

// Resident set size of this process in bytes, from /proc/self/statm.
uint64_t ResidentBytes();

}  // namespace soak
