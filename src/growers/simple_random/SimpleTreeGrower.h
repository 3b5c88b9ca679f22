#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/common/GrowingFrame.h"

#include <cstdint>
#include <memory>

namespace koML {

// The classification tree grower that searches every row of a node: the growing frame of the greedy
// growers (GrowingFrame.h) with the node entropy's shares w_c * (1 / W), every row position
// 0 .. n-1 handed to the greedy split searches (tGreedySplitTables<T>), and the information gain
// stored with each split. Label type T: bool, unsigned char, unsigned short, unsigned int or
// unsigned long long.
template <class T>
class SimpleTreeGrower : public FramedTreeGrower<T, SimpleTreeGrower<T>> {
public:
    using FramedTreeGrower<T, SimpleTreeGrower<T>>::FramedTreeGrower;

    // Grows the subtree below the leaf `node` (std::bad_variant_access otherwise) at `depth` in place.
    void growNode(tPartitionNode<T>& node, std::uint64_t depth) const;
};
TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(SimpleTreeGrower)

} // namespace koML
