#pragma once

#include "trees/PartitionTree.h"
#include "core/SplitCondition.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>
#include <variant>

namespace koML {

struct tClassificationSplit;

// A leaf of a compact tree: the class weight sums of its rows, indexed by class code.
struct tClassificationLeaf {
    std::uint64_t classCount = 0;
    std::unique_ptr<float[]> classWeights;
};

// A node of a compact classification tree, always held through std::unique_ptr: empty (never in
// a finished tree), an inner node, or a leaf held in place.
using tClassificationNode = std::variant<std::monostate, std::unique_ptr<tClassificationSplit>, tClassificationLeaf>;

// An inner node: feature index (position in the classifier's tFeatureTable), condition, the
// score its grower stored (as weight), and the children: `first` where IAttribute::test is false,
// `second` where it is true. Destroying a split frees its subtree with an explicit stack, so trees
// of any depth are freed without deep recursion.
struct tClassificationSplit {
    std::uint64_t featureIndex = 0;
    SplitCondition condition;
    float weight = 0.0f;
    std::unique_ptr<tClassificationNode> first;
    std::unique_ptr<tClassificationNode> second;

    tClassificationSplit() = default;
    tClassificationSplit(std::uint64_t featureIndex, SplitCondition condition, float weight,
                         std::unique_ptr<tClassificationNode> first, std::unique_ptr<tClassificationNode> second);
    tClassificationSplit(const tClassificationSplit&) = delete;
    tClassificationSplit& operator=(const tClassificationSplit&) = delete;
    ~tClassificationSplit();
};

// One tree of a forest with its weight. A value-made tree holds no root and weight 0.
struct tWeightedClassificationTree {
    std::unique_ptr<tClassificationNode> root;
    float weight = 0.0f;
};

// The compact form of a grown partition tree (leaves copy their view's class weights; splits copy
// feature index, condition and score). The partition tree is not changed. Iterative: any depth.
template <class T>
std::unique_ptr<tClassificationNode> toClassificationTree(const tPartitionNode<T>& root);

// A deep copy of a compact tree (iterative).
std::unique_ptr<tClassificationNode> copyClassificationTree(const tClassificationNode& root);

// Free a node / split and everything below it (a null pointer is ignored), or a leaf's array.
// Iterative: any depth is safe. Destroying the owning pointers does the same.
void deleteClassificationNode(std::unique_ptr<tClassificationNode> node);
void deleteClassificationSplit(std::unique_ptr<tClassificationSplit> split);
void deleteClassificationLeaf(tClassificationLeaf& leaf);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(toClassificationTree)

} // namespace koML
