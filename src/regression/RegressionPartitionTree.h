#pragma once

#include "core/SplitCondition.h"
#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <cstddef>
#include <memory>
#include <variant>

namespace koML {

template <class R>
struct tRegressionPartitionSplit;

// A node of a regression partition tree (the form in which the tree grower returns its work),
// always held through std::unique_ptr: empty (never left in a grown tree), an inner node, or a
// leaf owning the view of the rows that reached it. The counterpart of tPartitionNode with a
// regression view in the leaves.
template <class R>
using tRegressionPartitionNode = std::variant<std::monostate, std::unique_ptr<tRegressionPartitionSplit<R>>,
                                              std::unique_ptr<ValuedDataSet<R>>>;

// An inner node: split feature (position among the view's inputs), condition, the score the grower
// stores, `first` for rows where the condition does not hold, `second` for the others. Destroying
// a split frees its whole subtree with an explicit stack, whatever its depth.
template <class R>
struct tRegressionPartitionSplit {
    std::size_t featureIndex = 0;
    SplitCondition condition;
    float score = 0.0f;
    std::unique_ptr<tRegressionPartitionNode<R>> first;
    std::unique_ptr<tRegressionPartitionNode<R>> second;

    tRegressionPartitionSplit() = default;
    tRegressionPartitionSplit(std::size_t featureIndex, SplitCondition condition, float score,
                              std::unique_ptr<tRegressionPartitionNode<R>> first,
                              std::unique_ptr<tRegressionPartitionNode<R>> second);
    tRegressionPartitionSplit(const tRegressionPartitionSplit&) = delete;
    tRegressionPartitionSplit& operator=(const tRegressionPartitionSplit&) = delete;
    ~tRegressionPartitionSplit();
};

// A new node holding the view as its leaf (moved in).
template <class R>
std::unique_ptr<tRegressionPartitionNode<R>> makeRegressionPartitionLeaf(std::unique_ptr<ValuedDataSet<R>> view);

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(tRegressionPartitionSplit)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(makeRegressionPartitionLeaf)

} // namespace koML
