#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "core/SplitCondition.h"

#include <cstdint>
#include <memory>
#include <variant>

namespace koML {

template <class T>
struct tValueSplit;

// A node of a value tree, always held through std::unique_ptr: empty (only between its making and
// its filling; never in a finished tree), an inner node, or a leaf holding one label of type T (a
// class code of the output attribute, below the classifier's dimension).
template <class T>
using tValueNode = std::variant<std::monostate, std::unique_ptr<tValueSplit<T>>, T>;

// An inner node of a value tree: the split feature (a position in the classifier's tFeatureTable
// and in an instance), its rule, and the children: `first` where IAttribute::test is false, `second`
// where it is true. No weight and no score. Destroying a split frees its subtree with an explicit
// stack, so trees of any depth are freed without deep recursion.
template <class T>
struct tValueSplit {
    std::uint64_t featureIndex = 0;
    SplitCondition criterion;
    std::unique_ptr<tValueNode<T>> first;
    std::unique_ptr<tValueNode<T>> second;

    tValueSplit() = default;
    tValueSplit(const tValueSplit&) = delete;
    tValueSplit& operator=(const tValueSplit&) = delete;
    ~tValueSplit();
};

// One tree of a value forest with its voting weight. A value-made tree holds no root and weight 0.
template <class T>
struct tWeightedValueTree {
    std::unique_ptr<tValueNode<T>> root;
    float weight = 0.0f;
};

// The value tree of a grown partition tree, of the same shape: every split keeps its feature index
// and a copy of its condition, every leaf becomes the first class of largest weight among its rows
// (ties to the lowest class, a leaf without weight class 0), as a value of T. The partition tree is
// not changed. Iterative: any depth.
template <class T>
std::unique_ptr<tValueNode<T>> reduceToValueTree(const tPartitionNode<T>& root);

// Frees a node and everything below it (a null pointer is ignored). Iterative: any depth is safe.
// Destroying the owning pointer does the same.
template <class T>
void deleteValueTreeNode(std::unique_ptr<tValueNode<T>> node);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(tValueSplit)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(reduceToValueTree)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(deleteValueTreeNode)

} // namespace koML
