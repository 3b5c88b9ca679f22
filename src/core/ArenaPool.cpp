#include "core/ArenaPool.h"

#include <map>
#include <mutex>
#include <vector>

namespace Basics {

namespace {

// The arenas that no loop uses now, by concurrency.
struct tArenaPool {
    std::mutex mutex;
    std::map<unsigned, std::vector<std::unique_ptr<tbb::task_arena>>> free;
};

// Never destroyed: at the exit of a process that did not release them, oneTBB's own state may
// already be gone when static objects end, and ending an arena then would crash.
tArenaPool& pool() {
    static tArenaPool* instance = new tArenaPool;
    return *instance;
}

} // namespace

tLentArena::tLentArena(unsigned concurrency) : concurrency(concurrency) {
    {
        std::lock_guard<std::mutex> lock(pool().mutex);
        std::vector<std::unique_ptr<tbb::task_arena>>& arenas = pool().free[concurrency];
        if (!arenas.empty()) {
            lent = std::move(arenas.back());
            arenas.pop_back();
            return;
        }
    }
    lent = std::make_unique<tbb::task_arena>(static_cast<int>(concurrency), 1);
    lent->initialize();
}

tLentArena::~tLentArena() {
    try {
        std::lock_guard<std::mutex> lock(pool().mutex);
        pool().free[concurrency].push_back(std::move(lent));
    } catch (...) {
        // No memory to keep it: the arena ends here instead.
    }
}

void releasePooledArenas() {
    std::map<unsigned, std::vector<std::unique_ptr<tbb::task_arena>>> arenas;
    {
        std::lock_guard<std::mutex> lock(pool().mutex);
        arenas.swap(pool().free);
    }
    for (auto& [concurrency, list] : arenas)
        for (auto& arena : list) arena->terminate();
}

} // namespace Basics
