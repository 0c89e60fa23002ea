// Kept plans: the rows of a figure's or line's outline worked out once and
// kept for the next frame, under a budget.
//
// Implements: a plan of every row of an outline from its origin (each row's
// pieces and the weights of its blended pixels, exactly what drawing the
// rows afresh works out), and two least-recently-used caches of them, one
// for figures and one for lines, keyed by everything an outline depends on;
// a second pair that drawing uses while the test hook asks for cold caches.
// Limits: about 1 MB of plans per cache at scale 1 (scale squared times that
// at a larger scale).
#include "platform/linux/gdi32/gdi_figure_plans.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/linux/gdi32/gdi_internal.h"

namespace w32::gdi {
namespace {

// Worked out in storage kept from one plan to the next, then copied to a
// plan of its exact size: three allocations, not one per time a list grows.
Plan BuildPlan(const Outline& o) {
  constexpr int kWide = 1 << 28;
  static Plan* scratch = new Plan;
  Plan& plan = *scratch;
  plan.rowStart.clear();
  plan.pieces.clear();
  plan.weights.clear();
  plan.top = o.top;
  for (int y = o.top; y < o.bottom; ++y) {
    plan.rowStart.push_back(uint32_t(plan.pieces.size()));
    RowCover outer, inner;
    CoverRow(o, y, &outer, &inner);
    const RowPieces row = SplitRow(outer, inner, o.filled, -kWide, kWide);
    for (int k = 0; k < row.count; ++k) {
      const Piece& piece = row.pieces[k];
      plan.pieces.push_back({piece.from, piece.to, piece.kind, uint32_t(plan.weights.size())});
      if (piece.kind != PieceKind::Blend) continue;
      for (int x = piece.from; x < piece.to; ++x) {
        const Weights w = PixelWeights(o, outer, inner, x);
        plan.weights.push_back(uint16_t(w.outer));
        plan.weights.push_back(uint16_t(w.inner));
      }
    }
  }
  plan.rowStart.push_back(uint32_t(plan.pieces.size()));
  return Plan(plan);
}

struct FigureKeyHash {
  size_t operator()(const FigureKey& k) const {
    size_t h = 1469598103934665603ull;
    for (double v : {k.x0, k.y0, k.x1, k.y1, k.cornerWidth, k.cornerHeight}) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ size_t(bits)) * 1099511628211ull;
    }
    for (int v : {k.penWidth, k.unit, int(k.outlined) * 2 + int(k.filled)}) {
      h = (h ^ size_t(uint32_t(v))) * 1099511628211ull;
    }
    return h;
  }
};

struct LineKeyHash {
  size_t operator()(const LineKey& k) const {
    size_t h = 1469598103934665603ull;
    for (double v : {k.x0, k.y0, k.x1, k.y1, k.width, k.round ? 1.0 : 0.0}) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ size_t(bits)) * 1099511628211ull;
    }
    return h;
  }
};

// Plans kept at most, in bytes, per cache and at scale 1 (scale squared
// times that above, the scale a fraction or not): every page's figures fit, about half of it, and a
// clock's hands, whose every position is a plan of its own and seldom comes
// back, cannot make the clock grow all day.
constexpr size_t kPlanBudget = size_t{1} << 20;

// Kept plans by key; the least recently used go first when they outgrow the
// budget.
template <typename Key, typename Hash>
struct KeptPlans {
  struct Kept {
    Plan plan;
    typename std::list<Key>::iterator age;  // in `recent`
  };
  std::unordered_map<Key, Kept, Hash> plans;
  std::list<Key> recent;  // most recently used first
  size_t bytes = 0;
  const Plan& Get(const Key& key, const Outline& o) {
    if (auto found = plans.find(key); found != plans.end()) {
      recent.splice(recent.begin(), recent, found->second.age);
      return found->second.plan;
    }
    Plan plan = BuildPlan(o);
    const size_t budget = size_t(double(kPlanBudget) * LargestScale() * LargestScale());
    while (!recent.empty() && bytes + plan.Bytes() > budget) {
      auto oldest = plans.find(recent.back());
      bytes -= oldest->second.plan.Bytes();
      plans.erase(oldest);
      recent.pop_back();
    }
    bytes += plan.Bytes();
    recent.push_front(key);
    return plans.emplace(key, Kept{std::move(plan), recent.begin()}).first->second.plan;
  }
  void Clear() {
    plans.clear();
    recent.clear();
    bytes = 0;
  }
};

// The kept plans, or while the test hook asks for cold caches, plans of
// their own.
KeptPlans<FigureKey, FigureKeyHash>& Figures() {
  static auto* cache = new KeptPlans<FigureKey, FigureKeyHash>;
  static auto* cold = new KeptPlans<FigureKey, FigureKeyHash>;
  return TestHooks().coldCaches ? *cold : *cache;
}

KeptPlans<LineKey, LineKeyHash>& Lines() {
  static auto* cache = new KeptPlans<LineKey, LineKeyHash>;
  static auto* cold = new KeptPlans<LineKey, LineKeyHash>;
  return TestHooks().coldCaches ? *cold : *cache;
}

}  // namespace

const Plan& FigurePlan(const FigureKey& key, const Outline& o) { return Figures().Get(key, o); }

const Plan& LinePlan(const LineKey& key, const Outline& o) { return Lines().Get(key, o); }

void ForgetPlans() {
  Figures().Clear();
  Lines().Clear();
}

}  // namespace w32::gdi
