#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "growers/common/GreedySplitTables.h"
#include "growers/common/GrowingFrame.h"

#include <cstdint>

namespace koML {

// The distribution-normalised classification tree grower: the growing frame of the greedy growers
// (GrowingFrame.h) with the node entropy's shares w_c * (1 / W) (a node whose single class has a
// share that rounds below 1 keeps a small positive entropy and is searched), every row position
// 0 .. n-1 handed to the distribution-normalised searches (DistOrderedSplitter1D for ordered
// features, DistUnorderedSplitter1D for nominal ones), the node's plain entropy minus the lowest
// split score stored with each split (it may be negative: it is not tested). Label type T: bool,
// unsigned char, unsigned short, unsigned int or unsigned long long.
template <class T>
class DistTreeGrower : public FramedTreeGrower<T, DistTreeGrower<T>> {
public:
    using FramedTreeGrower<T, DistTreeGrower<T>>::FramedTreeGrower;

    // Grows the subtree below the leaf `node` (std::bad_variant_access otherwise) at `depth` in place.
    void growNode(tPartitionNode<T>& node, std::uint64_t depth) const;

    // The searches by data type id: ordered ("void" no candidate, "f32" and "f64" searched, every
    // other id ends the program) and nominal ("bool" .. "u64" searched, every other id no candidate).
    // Rows are partitioned by tGreedySplitTables<T>::partition.
    static const tSplitSearchTable<T> orderedSplitTable;
    static const tSplitSearchTable<T> nominalSplitTable;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(DistTreeGrower)

} // namespace koML
