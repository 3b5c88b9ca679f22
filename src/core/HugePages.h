#pragma once

#include <cstddef>

namespace koML {

// Asks the kernel to back a large buffer with huge pages where it can, before the buffer is first
// written. Filling a buffer of many megabytes then takes a few page faults instead of one per
// 4 KB page, which costs more than the copying itself when a large file is read on some machines.
// Only a hint: small buffers, systems without huge pages and refusals change nothing.
void adviseHugePages(void* data, std::size_t bytes);

} // namespace koML
