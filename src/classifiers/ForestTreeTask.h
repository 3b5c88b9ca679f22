#pragma once

// The parallel tree task that the forest growers share; included by their instantiation files.

#include "classifiers/ForestFrame.h"
#include "core/ForestMemory.h"
#include "core/LabeledDataSet.h"
#include "core/Parallel.h"
#include "core/ProgressBar.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace koML {

// Grows `count` trees in a task arena of concurrency N (N = 1: one after another on the calling
// thread): each tree is growOne(sample), where sample is a new copy of the view refilled by
// `sample` with the rate, which growOne takes over (and frees before it returns the tree). The
// trees come back in the order in which they were finished. Every finished tree adds one to the
// count, the caller's `shared` one when given (a forest grown over several runs) or one of this
// run's; with V and no shared count a progress bar of width 50 shows 0 before the first tree starts
// and k after the k-th tree, and a shared count shows its own bar, if any. Nothing is locked on the
// growing path; growOne is called from every thread of the arena at once. A forest that comes near
// the memory the process may use ends the program with a message (tForestMemoryWatch).
template <unsigned N, bool V, class T, class GrowOne>
auto growTreesInParallel(const LabeledDataSet<T>& data, std::uint64_t count, float rate, tTreeSampler<T> sample,
                         GrowOne& growOne, tTreeCount* shared = nullptr) {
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
    auto growTree = Basics::makeLambda([&](const LabeledDataSet<T>& view) {
        auto tree = growOne(sample(&rate, view.clone()));
        memory.treeGrown();
        const std::uint64_t grown = finished.grown.fetch_add(1) + 1;
        if (finished.bar != nullptr) finished.bar->update(grown);
        return tree;
    });
    Basics::Repeat<N, decltype(growTree)&> repeat(growTree, count);
    return memory.guard([&] { return repeat.exec(data); });
}

} // namespace koML
