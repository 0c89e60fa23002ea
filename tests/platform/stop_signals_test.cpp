// The stop signals' own path, in a child process that never answers them:
// before the loop runs a stop ends the process with 0 at once; once it runs,
// a loop that never reads the stop pipe (a write blocked on a stalled
// server) is ended with 0 a second after the first stop, however many
// follow; a SIGINT the parent ignored stays ignored, and a SIGALRM the parent
// blocked does not hold the deadline back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>

#include "platform/linux/backends/desktop.h"

namespace {

struct Outcome {
  bool ended = false;
  int status = -1;  // the exit status, or 128 + the signal that ended it
  int stopsSent = 0;
};

// Runs setUp in a child, then sends it `signal` every 300 ms, up to `most`
// times, until it ends.
Outcome StopChild(const std::function<void()>& setUp, int signal, int most = 10) {
  int ready[2];
  if (pipe(ready) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    setUp();
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    for (;;) pause();  // a loop that never gets to the stop
  }
  close(ready[1]);
  char byte = 0;
  const bool set = child > 0 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  Outcome outcome;
  if (!set) {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    return outcome;
  }
  int status = 0;
  for (int i = 0; i < most && !outcome.ended; ++i) {
    kill(child, signal);
    ++outcome.stopsSent;
    for (int wait = 0; wait < 30 && !outcome.ended; ++wait) {
      const timespec tenMs{0, 10'000'000};
      nanosleep(&tenMs, nullptr);
      outcome.ended = waitpid(child, &status, WNOHANG) == child;
    }
  }
  if (!outcome.ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return outcome;
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

void Catch() { w32::desktop::CatchStopSignals(); }
void CatchAndRun() {
  w32::desktop::CatchStopSignals();
  w32::desktop::LoopIsRunning();
}

TEST(StopSignals, EveryStageEndsWithZeroWithinASecond) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    int signal;
    int mostStops;  // sent before the end, 300 ms apart
  } cases[] = {
      {"before the loop: at once", Catch, SIGTERM, 1},
      {"before the loop, SIGINT", Catch, SIGINT, 1},
      // Ten stops are three seconds: a deadline each one moved would never come.
      {"a loop that never answers", CatchAndRun, SIGTERM, 6},
      {"a loop that never answers, SIGINT", CatchAndRun, SIGINT, 6},
      {"the deadline blocked by the parent",
       [] {
         sigset_t alarm;
         sigemptyset(&alarm);
         sigaddset(&alarm, SIGALRM);
         sigprocmask(SIG_BLOCK, &alarm, nullptr);
         CatchAndRun();
       },
       SIGTERM, 6},
  };
  for (const Case& c : cases) {
    const Outcome outcome = StopChild(c.setUp, c.signal);
    EXPECT_TRUE(outcome.ended) << c.name << ": still running after " << outcome.stopsSent;
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_LE(outcome.stopsSent, c.mostStops) << c.name;
  }
}

TEST(StopSignals, ASigintTheParentIgnoredStaysIgnored) {
  const Outcome outcome = StopChild(
      [] {
        signal(SIGINT, SIG_IGN);
        CatchAndRun();
      },
      SIGINT, 4);
  EXPECT_FALSE(outcome.ended) << "status " << outcome.status;
}

}  // namespace
