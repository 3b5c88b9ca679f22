/*
 * Defines the partition tree's split constructor and destructor, the leaf and split factories and
 * the node deleter, then instantiates each for every label type. The split destructor hands both
 * subtrees to releaseSubtrees, which frees all descendants from an explicit stack, so destroying
 * or resetting any owning node pointer frees trees of any depth without deep recursion.
 */
#include "trees/PartitionTree.h"

#include "core/Instances.h"
#include "trees/TreeRelease.h"

namespace koML {

template <class T>
tPartitionSplit<T>::tPartitionSplit(std::size_t featureIndex, SplitCondition condition, float score,
                                    std::unique_ptr<tPartitionNode<T>> first, std::unique_ptr<tPartitionNode<T>> second)
    : featureIndex(featureIndex), condition(std::move(condition)), score(score), first(std::move(first)),
      second(std::move(second)) {}

template <class T>
tPartitionSplit<T>::~tPartitionSplit() {
    // Moves each descendant onto a stack first, so every nested split's destructor finds its
    // children already empty.
    releaseSubtrees(first, second);
}

template <class T>
std::unique_ptr<tPartitionNode<T>> makePartitionLeaf(std::unique_ptr<LabeledDataSet<T>>&& view) {
    // Alternative 2 is the leaf; the view is moved in, not copied.
    return std::make_unique<tPartitionNode<T>>(std::in_place_index<2>, std::move(view));
}

template <class T>
std::unique_ptr<tPartitionSplit<T>> makePartitionSplit(const tSplitCandidate& candidate,
                                                       std::unique_ptr<tPartitionNode<T>>&& first,
                                                       std::unique_ptr<tPartitionNode<T>>&& second) {
    return std::make_unique<tPartitionSplit<T>>(candidate.featureIndex, candidate.condition, candidate.score,
                                                std::move(first), std::move(second));
}

template <class T>
void deletePartitionNode(std::unique_ptr<tPartitionNode<T>> node) {
    // Reset runs the variant's destructor, and a split alternative frees its subtree iteratively;
    // a null pointer does nothing.
    node.reset();
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(tPartitionSplit)
TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(PartitionTreeGrower)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(makePartitionLeaf)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(makePartitionSplit)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(deletePartitionNode)

} // namespace koML
