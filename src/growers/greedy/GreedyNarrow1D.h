#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/common/GreedySplitTables.h"
#include "growers/common/GrowingFrame.h"

#include <cstdint>
#include <memory>

namespace koML {

// The standard greedy classification tree grower over label type T (bool, unsigned char,
// unsigned short, unsigned int, unsigned long long). At each node that may still be split it
// draws a row sample of at most 385 rows (sized by the smallest class share present), draws
// ceil(F * featureProportion) features, asks each feature's split search for its best split on
// the sampled rows, and applies the strictly lowest-scoring split to every row of the node. The
// split stores its information gain in bits. Growing uses an explicit stack (first child before
// second), so depth is limited by the data and memory only.
//
// The grower holds only its settings, so one object grows trees on several threads at once.
template <class T>
class GreedyNarrow1D : public FramedTreeGrower<T, GreedyNarrow1D<T>> {
public:
    using FramedTreeGrower<T, GreedyNarrow1D<T>>::FramedTreeGrower;

    // Grows the subtree below `node` in place; `node` must be a leaf (std::bad_variant_access
    // otherwise) at `depth` (the root has depth 0).
    void growNode(tPartitionNode<T>& node, std::uint64_t depth) const;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(GreedyNarrow1D)

} // namespace koML
