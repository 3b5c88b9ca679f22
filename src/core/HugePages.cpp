#include "core/HugePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace koML {

void adviseHugePages(void* data, std::size_t bytes) {
    // Below a few huge pages the hint saves next to nothing.
    constexpr std::size_t smallest = std::size_t{8} << 20;
    if (data == nullptr || bytes < smallest) return;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    // The whole pages inside the buffer: the advice must start on a page boundary.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + bytes) / page * page;
    if (last <= first) return;
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // a refusal is harmless
#endif
}

} // namespace koML
