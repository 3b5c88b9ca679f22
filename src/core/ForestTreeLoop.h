#pragma once

// The parallel tree loop that the classification and regression forests share; included by the
// files that grow forests.

#include "core/ForestMemory.h"
#include "core/Parallel.h"
#include "core/ProgressBar.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace koML {

// The count of the trees that several runs of the loop grow for one forest (a forest grown in
// stages or rounds), and the progress bar that shows it, if any: every finished tree adds one with
// an atomic increment and then shows the new count. Read by the owner between runs.
struct tTreeCount {
    std::atomic<std::uint64_t> grown{0};
    koTerminal::ProgressBar* bar = nullptr;
};

// Grows `count` trees in a task arena of concurrency N (N = 1: one after another on the calling
// thread): each tree is growOne(data), called from every thread of the arena at once, and the trees
// come back in the order in which they were finished. Every finished tree adds one to the count,
// the caller's `shared` one when given (a forest grown over several runs) or one of this run's;
// with V and no shared count a progress bar of width 50 shows 0 before the first tree starts and k
// after the k-th tree, and a shared count shows its own bar, if any. Nothing is locked on the
// growing path. A forest that comes near the memory the process may use ends the program with a
// message (tForestMemoryWatch). An exception of a tree reaches the caller once the running trees
// have ended.
template <unsigned N, bool V, class Data, class GrowOne>
auto growTreesInParallel(Data& data, std::uint64_t count, GrowOne& growOne, tTreeCount* shared = nullptr) {
    std::optional<koTerminal::ProgressBar> bar;
    tTreeCount own;
    tTreeCount& finished = shared != nullptr ? *shared : own;
    if constexpr (V) {
        if (shared == nullptr) {
            bar.emplace(count, 50);
            bar->update(0);
            own.bar = &*bar;
        }
    }
    tForestMemoryWatch memory;
    auto growTree = Basics::makeLambda([&](Data& view) {
        auto tree = growOne(view);
        memory.treeGrown();
        const std::uint64_t grown = finished.grown.fetch_add(1) + 1;
        if (finished.bar != nullptr) finished.bar->update(grown);
        return tree;
    });
    Basics::Repeat<N, decltype(growTree)&> repeat(growTree, count);
    return memory.guard([&] { return repeat.exec(data); });
}

} // namespace koML
