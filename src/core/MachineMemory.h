#pragma once

#include <cstdint>

namespace koML {

// The memory this process can use: the least of the machine's physical memory, the address-space
// and data-segment limits of the process (ulimit -v, ulimit -d) and the memory limit of its control
// group, in bytes. Settings whose smallest possible run needs more than this are refused before any
// work, and learners that can choose how much to hold at once stay below it.
std::uint64_t usableMemoryBytes();

// What the process holds now, in bytes: its resident memory and its address space (the figure that
// ulimit -v bounds). Both read 0 where the system does not say.
std::uint64_t residentMemoryBytes();
std::uint64_t addressSpaceBytes();

} // namespace koML
