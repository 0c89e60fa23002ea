/* Counts heap allocations of any program it is preloaded into:
 *
 *   cc -O2 -shared -fPIC -o alloc_counter.so bench/alloc/alloc_counter.c
 *   LD_PRELOAD=$PWD/alloc_counter.so ALLOC_COUNTER_LOG=counts.txt program &
 *   kill -USR1 $!    # appends one line of counts to the log
 *
 * Every malloc, calloc, realloc and aligned allocation is counted; C++'s
 * operator new reaches malloc, so it is counted there too. A line reads
 * "allocations N malloc N calloc N realloc N aligned N"; one more is written
 * when the program exits. `kill -USR2` writes the call stacks of the next
 * ALLOC_COUNTER_STACKS allocations (default 200) to the log, as
 * backtrace_symbols_fd writes them (addr2line -f -C -e program +offset). The counts are taken with
 * relaxed atomics, so any thread may allocate; the signal handler only reads them and write()s. */
#define _GNU_SOURCE
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* old, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

enum { Malloc, Calloc, Realloc, Aligned, Kinds };
static unsigned long gCounts[Kinds];
static int gLog = -1;
static long gStacksLeft = 0; /* call stacks still to write */
static long gStacksAsked = 200;
static __thread int gInside = 0;

static void WriteStack(void) {
  if (gInside || __atomic_load_n(&gStacksLeft, __ATOMIC_RELAXED) <= 0) return;
  if (__atomic_sub_fetch(&gStacksLeft, 1, __ATOMIC_RELAXED) < 0) return;
  gInside = 1;
  void* frames[24];
  const int n = backtrace(frames, 24);
  static const char rule[] = "-- allocation\n";
  ssize_t ignored = write(gLog, rule, sizeof rule - 1);
  (void)ignored;
  backtrace_symbols_fd(frames + 1, n - 1, gLog);
  gInside = 0;
}

static void Count(int kind) {
  __atomic_fetch_add(&gCounts[kind], 1, __ATOMIC_RELAXED);
  WriteStack();
}

void* malloc(size_t size) {
  Count(Malloc);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count(Calloc);
  return __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
  Count(Realloc);
  return __libc_realloc(old, size);
}

void* memalign(size_t alignment, size_t size) {
  Count(Aligned);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Count(Aligned);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22; /* EINVAL */
  Count(Aligned);
  void* p = __libc_memalign(alignment, size);
  if (p == NULL && size != 0) return 12; /* ENOMEM */
  *out = p;
  return 0;
}

void* valloc(size_t size) {
  Count(Aligned);
  return __libc_memalign((size_t)sysconf(_SC_PAGESIZE), size);
}

/* ---- Reporting (async-signal-safe: no stdio, no allocation) ---------------------------- */
static char* Put(char* at, const char* text) {
  while (*text != 0) *at++ = *text++;
  return at;
}

static char* PutNumber(char* at, unsigned long n) {
  char digits[24];
  int count = 0;
  do digits[count++] = (char)('0' + n % 10), n /= 10;
  while (n != 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

static void Report(void) {
  if (gLog < 0) return;
  static const char* const names[Kinds] = {" malloc ", " calloc ", " realloc ", " aligned "};
  unsigned long counts[Kinds], total = 0;
  for (int k = 0; k < Kinds; ++k)
    total += counts[k] = __atomic_load_n(&gCounts[k], __ATOMIC_RELAXED);
  char line[256];
  char* at = PutNumber(Put(line, "allocations "), total);
  for (int k = 0; k < Kinds; ++k) at = PutNumber(Put(at, names[k]), counts[k]);
  *at++ = '\n';
  ssize_t ignored = write(gLog, line, (size_t)(at - line));
  (void)ignored;
}

static void OnSignal(int signal) {
  (void)signal;
  const int saved = errno; /* write() may change it under the interrupted code */
  Report();
  errno = saved;
}

static void OnStacks(int signal) {
  (void)signal;
  __atomic_store_n(&gStacksLeft, gStacksAsked, __ATOMIC_RELAXED);
}

__attribute__((constructor)) static void Start(void) {
  const char* path = getenv("ALLOC_COUNTER_LOG");
  if (path == NULL || *path == 0) return;
  gLog = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char* stacks = getenv("ALLOC_COUNTER_STACKS");
  if (stacks != NULL && *stacks != 0) gStacksAsked = atol(stacks);
  void* warm[2];
  gInside = 1;
  backtrace(warm, 2); /* loads the unwinder now, not inside a later malloc */
  gInside = 0;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, NULL);
  action.sa_handler = OnStacks;
  sigaction(SIGUSR2, &action, NULL);
}

__attribute__((destructor)) static void Finish(void) { Report(); }
