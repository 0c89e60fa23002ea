// Starts a program again and again and stops each run with SIGTERM or SIGINT
// (in turn) a given number of microseconds after the program's traced start
// (MARBELQUIST_TRACE=1, its first line), so the signal lands at every stage
// of the start: before the display is opened, while the window is made and
// shown, and in the running loop. One line per run:
// "SIGNAL DELAY_US STATUS MS", STATUS the exit status or 128 + the signal
// that ended it, MS from the signal to the end; "hung" after 10 s,
// "no-start" when the program ended without its start line.
//
// Use: stop_at_start PROGRAM DELAY_US...
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

long long NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

// Reads what is there (waiting up to timeoutMs); false at the end of the output.
bool Drain(int fd, std::string* keep, int timeoutMs) {
  pollfd watched{fd, POLLIN, 0};
  if (poll(&watched, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  if (keep) keep->append(buffer, size_t(got));
  return true;
}

pid_t Spawn(const char* program, int errFd) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, errFd, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A shell starts background jobs with SIGINT ignored; the program must
  // see both signals as a desktop session sends them.
  sigset_t stops, none;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program, &files, &attributes, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

void RunOnce(const char* program, int signal, long delayUs) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return;
  const pid_t pid = Spawn(program, err[1]);
  close(err[1]);
  if (pid < 0) {
    std::printf("%s %ld spawn-failed 0\n", sigabbrev_np(signal), delayUs);
    close(err[0]);
    return;
  }
  std::string seen;
  const long long limit = NowUs() + 20'000'000;
  bool open = true;
  while (open && seen.find("marbelquist-trace start") == std::string::npos && NowUs() < limit) {
    open = Drain(err[0], &seen, 100);
  }
  const bool started = seen.find("marbelquist-trace start") != std::string::npos;
  if (delayUs > 0) {
    const timespec pause{delayUs / 1000000, (delayUs % 1000000) * 1000};
    nanosleep(&pause, nullptr);
  }
  const long long sent = NowUs();
  kill(pid, signal);
  int status = 0;
  bool ended = false;
  while (!ended && NowUs() - sent < 10'000'000) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended && (!open || !(open = Drain(err[0], nullptr, 20)))) usleep(1000);
  }
  const long long tookMs = (NowUs() - sent) / 1000;
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::printf("%s %ld hung %lld\n", sigabbrev_np(signal), delayUs, tookMs);
  } else if (!started) {
    std::printf("%s %ld no-start %lld\n", sigabbrev_np(signal), delayUs, tookMs);
  } else {
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%s %ld %d %lld\n", sigabbrev_np(signal), delayUs, code, tookMs);
  }
  std::fflush(stdout);
  close(err[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "use: %s PROGRAM DELAY_US...\n", argv[0]);
    return 2;
  }
  setenv("MARBELQUIST_TRACE", "1", 1);
  for (int i = 2; i < argc; ++i) RunOnce(argv[1], i % 2 ? SIGINT : SIGTERM, std::atol(argv[i]));
  return 0;
}
