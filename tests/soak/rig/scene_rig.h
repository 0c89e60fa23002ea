// A random scene (tests/support/random_scene.h) painted the app's way by a
// window of its own on the headless backend: every paint records the whole
// scene into a fresh bitmap and copies it to the window, whose retained
// picture then gets only what changed. Over the scene lie four labels of
// the clock's kind. Between paints the scene changes a little (shapes
// replaced, labels edited in place), one of the four labels changes a
// character or three, and now and then the window is resized: to another
// size, or smaller and back before it paints.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/win32.h"
#include "support/random_scene.h"

namespace soak {

struct SceneStats {
  uint64_t paints = 0;
  uint64_t resizes = 0;       // to another size
  uint64_t roundTrips = 0;    // smaller and back between two paints
  uint64_t inPlaceEdits = 0;  // labels changed where they stand
  uint64_t farPaints = 0;     // paints of a scene with a far shape (random_scene::IsFar)
};

// One per process at a time.
class SceneRig {
 public:
  // Resets the layer and shows the window at that desktop scale; farShapes
  // adds figures and lines far larger than the picture.
  SceneRig(double scale, bool farShapes, uint64_t seed);
  ~SceneRig();  // destroys the window and resets the layer

  // One change of the scene (perhaps a resize) and the paint after it.
  void Step();
  const SceneStats& stats() const { return stats_; }

 private:
  void Resize(int width, int height);
  HWND window_ = nullptr;
  std::mt19937 rng_;
  random_scene::Limits limits_;
  SceneStats stats_;
};

}  // namespace soak
