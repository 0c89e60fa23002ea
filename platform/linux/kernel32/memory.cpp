// Giving back what only the start needed.
//
// Implements: w32::ShedStartUpMemory, the Linux counterpart of trimming an
// idle process's working set. Starting touches pages the clock never reads
// again: the dynamic linker's symbol and relocation tables of some fifty
// libraries, the code that parses fontconfig's files, ICU's locale and zone
// data, the first shaping of every label. Those pages stay resident until
// the system runs short, and a clock runs all day. Clean, read-only pages of
// files (code, constant data, fonts) are dropped from the process; the ones
// it still uses come back from the page cache on their next touch, as they
// were, since they were never written. Freed heap pages go back too.
// Limits: pages with private changes (relocated data made read-only) and
// every writable mapping are left alone.
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/internal.h"

namespace w32 {
namespace {

struct Mapping {
  uintptr_t start = 0, end = 0;
  bool sheddable = false;
};

// Parses one smaps header line: "start-end perms offset dev inode path".
bool ReadHeader(const char* line, Mapping& m) {
  unsigned long start = 0, end = 0;
  char perms[8] = {};
  int pathAt = 0;
  if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3) {
    return false;
  }
  m.start = start, m.end = end;
  const bool readOnly = perms[1] != 'w';
  const bool ofAFile = pathAt > 0 && line[pathAt] == '/';
  m.sheddable = readOnly && ofAFile;
  return true;
}

void ShedMappings() {
  FILE* smaps = std::fopen("/proc/self/smaps", "re");
  if (!smaps) return;
  char line[4096];
  Mapping current;
  bool open = false;
  auto finish = [&] {
    if (open && current.sheddable) {
      madvise(reinterpret_cast<void*>(current.start), current.end - current.start, MADV_DONTNEED);
    }
    open = false;
  };
  while (std::fgets(line, sizeof line, smaps)) {
    Mapping next;
    if (ReadHeader(line, next)) {
      finish();
      current = next;
      open = true;
      continue;
    }
    // A page someone wrote (a private copy) must not be dropped: it would
    // come back as the file's original.
    unsigned long anonymousKb = 0;
    if (open && std::sscanf(line, "Anonymous: %lu kB", &anonymousKb) == 1 && anonymousKb > 0) {
      current.sheddable = false;
    }
  }
  finish();
  std::fclose(smaps);
}

}  // namespace

void ShedStartUpMemory() {
  // Holding the dynamic linker's lock: no library is being loaded and
  // relocated while its pages are looked at.
  bool done = false;
  dl_iterate_phdr(
      [](dl_phdr_info*, size_t, void* data) {
        auto* once = static_cast<bool*>(data);
        if (!*once) ShedMappings(), *once = true;
        return 1;
      },
      &done);
  malloc_trim(0);
}

}  // namespace w32
