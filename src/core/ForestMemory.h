#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string>

namespace koML {

// How many whole mebibytes `bytes` are, as text (rounded down): the unit of the memory messages.
std::string mebibytesText(std::uint64_t bytes);

// Whether a forest of `numberOfTrees` trees of at least `leastTreeBytes` each can fit in `usable`
// bytes (no product is formed, so no count overflows).
bool forestCanFit(std::uint64_t numberOfTrees, std::uint64_t leastTreeBytes, std::uint64_t usable);

// Whether a process holding `resident` bytes of memory in an address space of `addressSpace` bytes
// is near the `usable` bytes it may hold: its resident memory at 90 % of them (further on the
// machine swaps or the control group ends it), or its address space at 95 % while at least half of
// it is resident (an address-space limit is about to refuse allocations; reserved but untouched
// address space alone, such as the per-thread heaps of the C library, does not count).
bool nearMemoryLimit(std::uint64_t resident, std::uint64_t addressSpace, std::uint64_t usable);

// Watches the memory of the process while a forest grows tree after tree, so that a forest too
// large for the memory it may use (usableMemoryBytes) ends with a message naming
// "number-of-trees", rather than after minutes of swapping or with a bare "Out of memory.".
// treeGrown is called after every tree, from any thread; it reads the memory figures of the
// process at most once every 10 ms (the first call reads them), so a forest of small trees pays a
// clock reading per tree. guard runs the growing and gives an allocation that fails in it (a limit
// such as ulimit -d can refuse one before the figures come near) the same kind of message.
class tForestMemoryWatch {
public:
    tForestMemoryWatch();
    explicit tForestMemoryWatch(std::uint64_t usable);

    void treeGrown();

    template <class Grow>
    auto guard(Grow&& grow) -> decltype(grow()) {
        try {
            return grow();
        } catch (const std::bad_alloc&) {
            outOfMemory();
        }
    }

private:
    [[noreturn]] void outOfMemory();

    std::uint64_t usable;
    std::string message; // room for the message of a failed allocation, reserved beforehand
    std::atomic<std::int64_t> nextReading{0}; // steady-clock nanoseconds
};

} // namespace koML
