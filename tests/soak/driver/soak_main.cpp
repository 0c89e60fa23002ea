// The soak driver: a long seeded stream of events against the real window,
// a day of fake time with no input at all, or a random scene painted and
// changed frame after frame.
//   soak_driver --events N --seed S      random events, invariants after each
//   soak_driver --rest-hours H           H hours of ticks and paints, no input
//   soak_driver --scene-frames N --seed S
//                                        N paints of a random scene that
//                                        changes a little before each
//   --far-shapes 1                       the scene also has figures over 2^26
//                                        device pixels and lines from the
//                                        coordinate limit
//   --check-replay 1                     also compare every paint's partial
//                                        replay with a cold full one
//   --scale K                            draw the window at desktop scale K (1-4,
//                                        a fraction or not: 1.5)
//   --shift-days D                       start D days after the usual instant
// Exits 1 when any invariant broke, 0 otherwise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "platform/linux/testing/testing.h"
#include "scene_rig.h"
#include "soak_rig.h"

namespace {

struct Options {
  unsigned long long events = 200000;
  unsigned long long seed = 1;
  unsigned long long restHours = 0;
  unsigned long long reportEvery = 0;  // progress line every so many events; 0: none
  unsigned long long checkReplay = 0;  // 1: every paint's picture against a full replay
  double scale = 1;                    // device pixels per logical pixel
  unsigned long long shiftDays = 0;    // the fake clock starts this many days later
  unsigned long long sceneFrames = 0;  // paints of a random scene instead of the app
  unsigned long long farShapes = 0;    // 1: the scene has shapes far larger than the window
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    unsigned long long* target = nullptr;
    if (std::strcmp(argv[i], "--events") == 0) target = &o.events;
    if (std::strcmp(argv[i], "--seed") == 0) target = &o.seed;
    if (std::strcmp(argv[i], "--rest-hours") == 0) target = &o.restHours;
    if (std::strcmp(argv[i], "--report-every") == 0) target = &o.reportEvery;
    if (std::strcmp(argv[i], "--check-replay") == 0) target = &o.checkReplay;
    if (std::strcmp(argv[i], "--shift-days") == 0) target = &o.shiftDays;
    if (std::strcmp(argv[i], "--scene-frames") == 0) target = &o.sceneFrames;
    if (std::strcmp(argv[i], "--far-shapes") == 0) target = &o.farShapes;
    if (std::strcmp(argv[i], "--scale") == 0 && hasValue) {
      char* end = nullptr;
      o.scale = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != 0) return false;
      continue;
    }
    if (target == nullptr || !hasValue) return false;
    char* end = nullptr;
    *target = std::strtoull(argv[++i], &end, 10);
    if (end == argv[i] || *end != 0) return false;
  }
  return o.scale >= 1 && o.scale <= 4;
}

void StartChecks(const Options& o) {
  if (o.shiftDays != 0) {
    win32_testing::SetFakeUtc(win32_testing::FakeUtc() +
                              static_cast<int64_t>(o.shiftDays) * 86400000);
    win32_testing::RunUntilIdle();
  }
  if (o.checkReplay != 0) win32_testing::StartReplayCheck();
}

// The replay check's figures; a differing frame is a finding.
unsigned long long ReportReplay(const Options& o) {
  if (o.checkReplay == 0) return 0;
  const win32_testing::ReplayCheck r = win32_testing::ReplayCheckResult();
  std::printf("replay frames %llu partial %llu mismatches %llu\n",
              static_cast<unsigned long long>(r.frames), static_cast<unsigned long long>(r.partial),
              static_cast<unsigned long long>(r.mismatches));
  if (r.mismatches != 0) std::printf("FINDING replay: %s\n", r.first.c_str());
  return r.mismatches != 0 ? 1 : 0;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int RunEvents(const Options& o) {
  const auto start = std::chrono::steady_clock::now();
  soak::Rig rig(o.scale);
  StartChecks(o);
  soak::RandomSource source(o.seed);
  unsigned long long findings = 0;
  for (unsigned long long i = 0; i < o.events; ++i) {
    const char* name = rig.Step(source);
    for (const std::string& line : rig.Check()) {
      if (++findings <= 50) {
        std::printf("FINDING seed %llu event %llu (%s): %s\n", o.seed, i, name, line.c_str());
      }
    }
    if (o.reportEvery != 0 && (i + 1) % o.reportEvery == 0) {
      std::printf("progress events %llu seconds %.1f findings %llu rss %llu\n", i + 1,
                  SecondsSince(start), findings,
                  static_cast<unsigned long long>(soak::ResidentBytes()));
      std::fflush(stdout);
    }
  }
  const soak::Stats& s = rig.stats();
  std::printf(
      "soak seed %llu events %llu seconds %.1f paints %llu boxes %llu max-alarms %llu "
      "max-laps %llu years %d-%d findings %llu\n",
      o.seed, static_cast<unsigned long long>(s.events), SecondsSince(start),
      static_cast<unsigned long long>(s.paints),
      static_cast<unsigned long long>(s.boxes + win32_testing::MessageBoxes().size()),
      static_cast<unsigned long long>(s.maxAlarms), static_cast<unsigned long long>(s.maxLaps),
      s.minShownYear, s.maxShownYear, findings);
  findings += ReportReplay(o);
  return findings == 0 ? 0 : 1;
}

// No input at all: only the 50 ms tick and the once-a-second repaint.
int RunRest(const Options& o) {
  const auto start = std::chrono::steady_clock::now();
  soak::Rig rig(o.scale);
  StartChecks(o);
  const int paintsBefore = win32_testing::PaintCount(rig.window());
  const uint64_t tickBefore = win32_testing::FakeTick();
  const int gdiStart = win32_testing::LiveGdiObjects();
  const unsigned long long rssStart = soak::ResidentBytes();
  unsigned long long findings = 0;
  for (unsigned long long hour = 0; hour < o.restHours; ++hour) {
    for (int minute = 0; minute < 60; ++minute) {
      win32_testing::RunFor(60 * 1000);
      for (const std::string& line : rig.Check()) {
        if (++findings <= 50) std::printf("FINDING hour %llu: %s\n", hour, line.c_str());
      }
    }
    std::printf("rest hour %llu rss %llu gdi %d seconds %.1f\n", hour + 1,
                static_cast<unsigned long long>(soak::ResidentBytes()),
                win32_testing::LiveGdiObjects(), SecondsSince(start));
    std::fflush(stdout);
  }
  const int gdiEnd = win32_testing::LiveGdiObjects();
  if (gdiEnd != gdiStart) {
    ++findings;
    std::printf("FINDING live GDI objects went from %d to %d\n", gdiStart, gdiEnd);
  }
  std::printf(
      "rest hours %llu ticks %llu paints %d rss-start %llu rss-end %llu gdi-start %d gdi-end %d "
      "seconds %.1f findings %llu\n",
      o.restHours, static_cast<unsigned long long>((win32_testing::FakeTick() - tickBefore) / 50),
      win32_testing::PaintCount(rig.window()) - paintsBefore, rssStart,
      static_cast<unsigned long long>(soak::ResidentBytes()), gdiStart, gdiEnd, SecondsSince(start),
      findings);
  findings += ReportReplay(o);
  return findings == 0 ? 0 : 1;
}

int RunScene(const Options& o) {
  const auto start = std::chrono::steady_clock::now();
  soak::SceneRig rig(o.scale, o.farShapes != 0, o.seed);
  StartChecks(o);
  for (unsigned long long i = 0; i < o.sceneFrames; ++i) {
    rig.Step();
    if (o.reportEvery != 0 && (i + 1) % o.reportEvery == 0) {
      std::printf("progress frames %llu seconds %.1f\n", i + 1, SecondsSince(start));
      std::fflush(stdout);
    }
  }
  const soak::SceneStats& s = rig.stats();
  std::printf(
      "scene seed %llu scale %g paints %llu resizes %llu round-trips %llu in-place-edits %llu "
      "far-paints %llu seconds %.1f\n",
      o.seed, o.scale, static_cast<unsigned long long>(s.paints),
      static_cast<unsigned long long>(s.resizes), static_cast<unsigned long long>(s.roundTrips),
      static_cast<unsigned long long>(s.inPlaceEdits), static_cast<unsigned long long>(s.farPaints),
      SecondsSince(start));
  return ReportReplay(o) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: soak_driver [--events N] [--seed S] [--report-every K] | --rest-hours H"
                 " | --scene-frames N [--far-shapes 1];"
                 " [--check-replay 1] [--shift-days D] [--scale K]\n");
    return 2;
  }
  if (o.sceneFrames != 0) return RunScene(o);
  return o.restHours != 0 ? RunRest(o) : RunEvents(o);
}
