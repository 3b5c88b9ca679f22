#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/common/GrowingFrame.h"
#include "growers/histogram/FeatureBounds.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

// The histogram classification tree grower: the growing frame of the greedy growers
// (GrowingFrame.h) with the node entropy's shares w_c * (1 / W), the greedy growers' sorted row
// sample (at most 385 rows, sized by the smallest class share present in the node), ordered
// features searched by OrderedSplitterH1D over the node's own interval of the feature, nominal
// features by the greedy value-set search, and the information gain stored with each split. Each
// node has one tFeatureBounds per input feature; a split on an ordered feature at t gives the first
// child the upper bound t and the second child the lower bound t for that feature, every other
// record unchanged. Label type T: bool, unsigned char, unsigned short, unsigned int or unsigned long
// long.
template <class T>
class GreedyNarrowH1D : public FramedTreeGrower<T, GreedyNarrowH1D<T>> {
public:
    using FramedTreeGrower<T, GreedyNarrowH1D<T>>::FramedTreeGrower;

    // Grows the subtree below the leaf `node` (std::bad_variant_access otherwise) at `depth` in place,
    // from the node's bounds (one record per input feature); without them, from the root bounds.
    void growNode(tPartitionNode<T>& node, std::uint64_t depth, std::vector<tFeatureBounds> bounds) const;
    void growNode(tPartitionNode<T>& node, std::uint64_t depth) const;
};
// The bounds at the root: {minimum, maximum} of every ordered attribute with bounds, no interval for
// the others.
std::vector<tFeatureBounds> rootFeatureBounds(const tInputOutputFeatures& features);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(GreedyNarrowH1D)

} // namespace koML
