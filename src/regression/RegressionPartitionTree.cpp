/*
 * Defines the member-wise constructor and the destructor of a partition split, and the maker of a
 * new leaf node, for each target type.
 */
#include "regression/RegressionPartitionTree.h"

#include "core/Instances.h"
#include "trees/TreeRelease.h"

#include <utility>

namespace koML {

template <class R>
tRegressionPartitionSplit<R>::tRegressionPartitionSplit(std::size_t featureIndex, SplitCondition condition,
                                                        float score,
                                                        std::unique_ptr<tRegressionPartitionNode<R>> first,
                                                        std::unique_ptr<tRegressionPartitionNode<R>> second)
    : featureIndex(featureIndex), condition(std::move(condition)), score(score), first(std::move(first)),
      second(std::move(second)) {}

template <class R>
tRegressionPartitionSplit<R>::~tRegressionPartitionSplit() {
    // Both children are handed to releaseSubtrees before the members themselves are destroyed.
    releaseSubtrees(first, second);
}

template <class R>
std::unique_ptr<tRegressionPartitionNode<R>> makeRegressionPartitionLeaf(std::unique_ptr<ValuedDataSet<R>> view) {
    // std::in_place_index<2> selects the leaf alternative of the node variant; alternative 1 is
    // the split and alternative 0 the empty state.
    return std::make_unique<tRegressionPartitionNode<R>>(std::in_place_index<2>, std::move(view));
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(tRegressionPartitionSplit)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(makeRegressionPartitionLeaf)

} // namespace koML
