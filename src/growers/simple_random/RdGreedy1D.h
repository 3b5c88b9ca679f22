#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/common/GrowingFrame.h"

#include <cstdint>
#include <memory>

namespace koML {

// The randomised classification tree grower: the growing frame of the greedy growers
// (GrowingFrame.h) with the node entropy's shares w_c * (1 / W), no row positions, and one random
// split per sampled feature (tRandomSplitTables<T>: a random threshold of an ordered feature, a
// random value subset of a nominal one) over every row of the node; the lowest score wins and the
// split stores the information gain. A node that gets no candidate is attempted again one depth
// further down with a new feature sample and new draws, until an attempt splits it or the depth
// reaches the maximum depth; the depth that the failed attempts use up is lost to the node's
// children. Attempts are made only while they can change the outcome: none follows when no
// feature is drawn at all, nor when no feature of the node can offer a split whatever the draws
// (splittableByRandomSearch). Label type T: bool, unsigned char, unsigned short, unsigned int or
// unsigned long long.
template <class T>
class RdGreedy1D : public FramedTreeGrower<T, RdGreedy1D<T>> {
public:
    using FramedTreeGrower<T, RdGreedy1D<T>>::FramedTreeGrower;

    // Grows the subtree below the leaf `node` (std::bad_variant_access otherwise) at `depth` in place.
    void growNode(tPartitionNode<T>& node, std::uint64_t depth) const;
};
// True when some draw of the random split search of the feature can split the view's rows into two
// sides of positive weight: an ordered "f32" / "f64" feature for which some draw of the search's
// threshold lies above the smallest value of positive weight and at or below another value of
// positive weight (any value above, with a NaN row of positive weight); a nominal "bool" .. "u64"
// feature whose rows of positive weight carry two value codes of which one is below the
// attribute's value count. Every other search gives
// no candidate, except an ordered "bool" or integer feature, whose search ends the program: it
// counts as one that changes the outcome.
template <class T>
bool splittableByRandomSearch(const LabeledDataSet<T>& view, std::size_t feature);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(RdGreedy1D)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(splittableByRandomSearch)

} // namespace koML
