#pragma once

#include "core/ForestMemory.h"
#include "core/Parallel.h"
#include "core/ProgressBar.h"
#include "regression/RegressionTree.h"
#include "regression/ValuedDataSet.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace koML {

// The parallel frame both regression forests share: `count` calls of growOne(data) in a task arena
// of concurrency N, the trees collected in the order they finish; with V a progress bar over the
// trees (drawn empty first, advanced as each tree finishes). A forest that comes near the memory the
// process may use ends the program with a message (tForestMemoryWatch).
template <class R, unsigned N, bool V, class GrowOne>
std::vector<tWeightedRegressionTree<R>> growRegressionForest(std::uint64_t count, ValuedDataSet<R>& data,
                                                             const GrowOne& growOne) {
    std::optional<koTerminal::ProgressBar> bar;
    std::atomic<std::uint64_t> finished{0};
    if constexpr (V) {
        bar.emplace(count);
        bar->update(0);
    }
    tForestMemoryWatch memory;
    auto lambda = Basics::makeLambda([&](ValuedDataSet<R>& shared) {
        tWeightedRegressionTree<R> tree = growOne(shared);
        memory.treeGrown();
        if constexpr (V) bar->update(finished.fetch_add(1) + 1);
        return tree;
    });
    Basics::Repeat<N, decltype(lambda)&> repeat(lambda, count);
    return memory.guard([&] { return repeat.exec(data); });
}

} // namespace koML
