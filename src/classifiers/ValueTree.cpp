/*
 * Builds and frees value trees: reduceToValueTree copies a partition tree's shape into label
 * leaves, and tValueSplit's destructor frees subtrees without recursion.
 */
#include "classifiers/ValueTree.h"

#include "classifiers/Classifier.h"
#include "core/Instances.h"
#include "trees/TreeRelease.h"

#include <span>
#include <utility>
#include <vector>

namespace koML {

template <class T>
tValueSplit<T>::~tValueSplit() {
    // Both subtrees go to releaseSubtrees instead of being left to the members' own nested
    // destruction.
    releaseSubtrees(first, second);
}

template <class T>
std::unique_ptr<tValueNode<T>> reduceToValueTree(const tPartitionNode<T>& root) {
    auto tree = std::make_unique<tValueNode<T>>();
    // Partition nodes still to reduce, each with the value node it fills in.
    std::vector<std::pair<const tPartitionNode<T>*, tValueNode<T>*>> pending{{&root, tree.get()}};
    // Depth-first with an explicit stack; each popped node fills its own target, so the order of
    // visits does not change the result.
    while (!pending.empty()) {
        const auto [node, target] = pending.back();
        pending.pop_back();
        if (const auto* leaf = std::get_if<2>(node)) {
            const LabeledDataSet<T>& rows = **leaf;
            const std::size_t label = firstMaximumClass(std::span<const float>(rows.classWeights(), rows.classCount()));
            target->template emplace<2>(labelOfClass<T>(label));
            continue;
        }
        const tPartitionSplit<T>& split = *std::get<1>(*node); // the empty node is no valid input
        auto reduced = std::make_unique<tValueSplit<T>>();
        reduced->featureIndex = split.featureIndex;
        reduced->criterion = split.condition;
        reduced->first = std::make_unique<tValueNode<T>>();
        reduced->second = std::make_unique<tValueNode<T>>();
        // The targets are the heap nodes owned by reduced; moving reduced into target below moves
        // only the pointer, so these addresses stay valid.
        pending.push_back({split.first.get(), reduced->first.get()});
        pending.push_back({split.second.get(), reduced->second.get()});
        target->template emplace<1>(std::move(reduced));
    }
    return tree;
}

template <class T>
void deleteValueTreeNode(std::unique_ptr<tValueNode<T>> node) {
    // For a split node, resetting runs tValueSplit's destructor, which frees the rest iteratively.
    node.reset();
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(tValueSplit)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(reduceToValueTree)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(deleteValueTreeNode)

} // namespace koML
