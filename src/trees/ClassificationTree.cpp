/*
 * Builds compact classification trees, either from grown partition trees or as deep copies of
 * compact trees. Both paths share one rebuildTree template, which walks the source with an
 * explicit stack of (source node, target slot) pairs instead of recursing. A leaf's class weights
 * are copied into a fresh array. A split's feature index and condition are copied, and its weight
 * comes from an overloaded weightOf: the stored weight for a compact split, the score for a
 * partition split. Each child slot of the new split is then pushed to be filled later.
 */
#include "trees/ClassificationTree.h"

#include "core/Instances.h"
#include "trees/TreeRelease.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace koML {

tClassificationSplit::tClassificationSplit(std::uint64_t featureIndex, SplitCondition condition, float weight,
                                           std::unique_ptr<tClassificationNode> first,
                                           std::unique_ptr<tClassificationNode> second)
    : featureIndex(featureIndex), condition(std::move(condition)), weight(weight), first(std::move(first)),
      second(std::move(second)) {}

// The destructor hands both children to releaseSubtrees instead of letting the unique_ptr members
// destroy them recursively.
tClassificationSplit::~tClassificationSplit() { releaseSubtrees(first, second); }

namespace {

// Allocates exactly classCount floats and copies that many from weights. A count of 0 gives an
// empty array, and weights is then never read.
tClassificationLeaf copyLeaf(std::uint64_t classCount, const float* weights) {
    tClassificationLeaf leaf;
    leaf.classCount = classCount;
    leaf.classWeights.reset(new float[classCount]);
    std::copy(weights, weights + classCount, leaf.classWeights.get());
    return leaf;
}

// The overload set lets rebuildTree take a weight from either split kind: the weight of a compact
// split, or the score of a partition split.
float weightOf(const tClassificationSplit& split) { return split.weight; }
template <class T>
float weightOf(const tPartitionSplit<T>& split) {
    return split.score;
}


// Builds a compact tree of the same shape as a source tree, with an explicit stack. `leafOf`
// gives the compact leaf of a source node that is a leaf (or nullopt), `splitOf` the source split
// of any other node (raising std::bad_variant_access for an empty one); the split's feature index,
// condition and weight are copied and its children converted in place.
template <class Source, class LeafOf, class SplitOf>
std::unique_ptr<tClassificationNode> rebuildTree(const Source& root, LeafOf leafOf, SplitOf splitOf) {
    std::unique_ptr<tClassificationNode> result;
    // Each entry pairs a source node with the unique_ptr slot its copy must fill. The first slot
    // is result itself.
    std::vector<std::pair<const Source*, std::unique_ptr<tClassificationNode>*>> stack;
    stack.emplace_back(&root, &result);
    while (!stack.empty()) {
        // The pair is copied out before pop_back, so the popped entry can be discarded safely.
        auto [source, target] = stack.back();
        stack.pop_back();
        // A missing child raises the same exception that splitOf raises for an empty node, so
        // callers see a single failure type for a malformed tree.
        if (source == nullptr) throw std::bad_variant_access();
        if (std::optional<tClassificationLeaf> leaf = leafOf(*source)) {
            *target = std::make_unique<tClassificationNode>(std::in_place_index<2>, std::move(*leaf));
            continue;
        }
        const auto& split = splitOf(*source);
        auto copy = std::make_unique<tClassificationSplit>();
        copy->featureIndex = split.featureIndex;
        copy->condition = split.condition;
        copy->weight = weightOf(split);
        // The reference is taken before the split is moved into its node. The heap object does not
        // move, so &made.first and &made.second stay valid slots for the stacked children.
        tClassificationSplit& made = *copy;
        *target = std::make_unique<tClassificationNode>(std::in_place_index<1>, std::move(copy));
        // The second child is pushed last and therefore built first. The order changes only the
        // sequence of work, not the shape of the result.
        stack.emplace_back(split.first.get(), &made.first);
        stack.emplace_back(split.second.get(), &made.second);
    }
    return result;
}

} // namespace

template <class T>
std::unique_ptr<tClassificationNode> toClassificationTree(const tPartitionNode<T>& root) {
    return rebuildTree(
        root,
        [](const tPartitionNode<T>& node) -> std::optional<tClassificationLeaf> {
            // Alternative 2 is the leaf view. Any other alternative is handed to splitOf, where
            // std::get throws for the empty alternative.
            if (node.index() != 2) return std::nullopt;
            const LabeledDataSet<T>& view = *std::get<2>(node);
            return copyLeaf(view.classCount(), view.classWeights());
        },
        [](const tPartitionNode<T>& node) -> const tPartitionSplit<T>& { return *std::get<1>(node); });
}

std::unique_ptr<tClassificationNode> copyClassificationTree(const tClassificationNode& root) {
    return rebuildTree(
        root,
        [](const tClassificationNode& node) -> std::optional<tClassificationLeaf> {
            if (node.index() != 2) return std::nullopt;
            const tClassificationLeaf& leaf = std::get<2>(node);
            return copyLeaf(leaf.classCount, leaf.classWeights.get());
        },
        [](const tClassificationNode& node) -> const tClassificationSplit& { return *std::get<1>(node); });
}

// Taking the pointer by value transfers ownership here; the reset frees the whole subtree through
// the split destructor.
void deleteClassificationNode(std::unique_ptr<tClassificationNode> node) { node.reset(); }

void deleteClassificationSplit(std::unique_ptr<tClassificationSplit> split) { split.reset(); }

// Zeroing the count after freeing the array keeps the leaf consistent: it then reads as a leaf
// with no classes.
void deleteClassificationLeaf(tClassificationLeaf& leaf) {
    leaf.classWeights.reset();
    leaf.classCount = 0;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(toClassificationTree)

} // namespace koML
