/* Counts heap allocations of any program it is preloaded into:
 *
 *   cc -O2 -shared -fPIC -o alloc_counter.so bench/alloc/alloc_counter.c
 *   LD_PRELOAD=$PWD/alloc_counter.so ALLOC_COUNTER_LOG=counts.txt program &
 *   kill -USR1 $!    # appends one line of counts to the log
 *
 * Every malloc, calloc, realloc and aligned allocation is counted; C++'s
 * operator new reaches malloc, so it is counted there too. A line reads
 * "allocations N malloc N calloc N realloc N aligned N"; one more is written
 * when the program exits. The counts are taken with relaxed atomics, so any
 * thread may allocate; the signal handler only reads them and write()s. */
#define _GNU_SOURCE
#include <errno.h>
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

static void Count(int kind) { __atomic_fetch_add(&gCounts[kind], 1, __ATOMIC_RELAXED); }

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

__attribute__((constructor)) static void Start(void) {
  const char* path = getenv("ALLOC_COUNTER_LOG");
  if (path == NULL || *path == 0) return;
  gLog = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, NULL);
}

__attribute__((destructor)) static void Finish(void) { Report(); }
