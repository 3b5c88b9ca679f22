#pragma once

#include "classifiers/ForestFrame.h"
#include "core/ForestSettings.h"
#include "core/Instances.h"
#include "core/TreeSettings.h"
#include "forests/mcts/MctsTreeGrower.h"

#include <cstdint>
#include <memory>

namespace koML {

// The Monte-Carlo tree-search forest ("MctsForest"): the forest frame with every tree grown by an
// MctsTreeGrower, on its own copy of the training view, thinned by a plain random subsample when
// the sampling proportion is below 1 (the whole copy at 1, above, or NaN); trees of weight 1 in a
// ForestClassifier, grown in a task arena of concurrency N; V shows a progress bar. The out-of-bag
// proportion is not used.
//
// A search tree can take a great deal of memory (MctsTreeGrower::searchTreeBound), so the trees
// grown at once are bounded by the memory the process can use; when that lets fewer trees grow at
// once than the arena would, one line says so before the trees are grown.
template <class T, unsigned N, bool V>
class MctsForest final : public SampledForestGrower<T, N, V> {
public:
    // The tree grower searches with the tree settings and finishes its trees with the tree grower
    // that the tree type names (taken over).
    MctsForest(tForestSettings settings, tTreeSettings tree, std::unique_ptr<PartitionTreeGrower<T>>&& finishingGrower)
        : SampledForestGrower<T, N, V>(
              settings, std::make_unique<MctsTreeGrower<T>>(std::move(finishingGrower), tree), &subsampleBelowOne<T>) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;
};

// How many of `wanted` trees may grow at once when each may take `perTree` bytes and `available`
// bytes are free for them: as many as fit, at least 1 (the forest is grown one tree at a time
// rather than refused), at most `wanted`.
std::uint64_t treesAtOnce(std::uint64_t available, std::uint64_t perTree, std::uint64_t wanted);

// The memory free for the search trees of `threads` threads: what the process can use
// (usableMemoryBytes) less its address space now and what each thread may reserve for its stack and
// its allocator's arena.
std::uint64_t memoryForSearches(unsigned threads);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(MctsForest)

} // namespace koML
