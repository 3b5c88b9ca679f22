/*
 * Finds the memory this process may use, as the least of physical memory, two getrlimit limits and
 * the cgroup v2 memory.max file. It also reads the current resident set and address space from
 * /proc/self/statm. Any source that is missing or unreadable counts as unlimited for the limit, or
 * as 0 for the usage figures.
 */
#include "core/MachineMemory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace koML {
namespace {

// The largest uint64 value marks "no limit", so that source never wins in the std::min below.
constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

std::uint64_t physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when it cannot answer, and that result is treated as no limit.
  if (pages <= 0 || pageSize <= 0) return unlimited;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t resourceLimit(int resource) {
  rlimit limit{};
  // An infinite or unreadable limit counts as no limit.
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// cgroup v2 writes "max" when there is no limit.
std::uint64_t controlGroupLimit() {
  std::ifstream file("/sys/fs/cgroup/memory.max");
  std::string text;
  if (!(file >> text) || text == "max") return unlimited;
  try {
    // stoull throws on text that is not a number, and the catch below turns that into no limit.
    return std::stoull(text);
  } catch (...) {
    return unlimited;
  }
}

// The first two fields of /proc/self/statm: the address space and the resident set, in pages.
std::uint64_t statmField(int index) {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  unsigned long long fields[2] = {0, 0};
  const int read = std::fscanf(file, "%llu %llu", &fields[0], &fields[1]);
  std::fclose(file);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (read != 2 || pageSize <= 0) return 0;
  // Index 0 is the address space and index 1 is the resident set. Both are converted from pages to
  // bytes.
  return fields[index] * static_cast<std::uint64_t>(pageSize);
}

} // namespace

std::uint64_t usableMemoryBytes() {
  // The initializer-list form of std::min takes the smallest of the four sources at once.
  return std::min({physicalMemory(), resourceLimit(RLIMIT_AS), resourceLimit(RLIMIT_DATA),
                   controlGroupLimit()});
}

std::uint64_t residentMemoryBytes() { return statmField(1); }

std::uint64_t addressSpaceBytes() { return statmField(0); }

} // namespace koML
