#pragma once

#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/common/GreedySplitTables.h"
#include "growers/common/GrowingFrame.h"

#include <cstdint>
#include <memory>

namespace koML {

// The greedy grower for bool labels that stores, with each split, the share of class 1 (label
// true) in the node instead of the information gain. Samples, searches, choice of split and the
// shape of the tree are those of GreedyNarrow1D<bool>.
class BinGN1D : public FramedTreeGrower<bool, BinGN1D> {
public:
    using FramedTreeGrower<bool, BinGN1D>::FramedTreeGrower;

    // Grows the subtree below `node` (a leaf, else std::bad_variant_access) at `depth` in place.
    void growNode(tPartitionNode<bool>& node, std::uint64_t depth) const;
};

} // namespace koML
