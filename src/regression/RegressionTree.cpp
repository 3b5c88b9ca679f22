/*
 * Turns grown partition trees into finished regression trees, deep-copies and frees finished
 * trees, and walks one down to the leaf an instance reaches. Conversion and copying share
 * buildTree, which pops (source node, destination slot) pairs off an explicit stack and lets a
 * per-node callback fill the slot. For a split, the callback places it through placeSplit and
 * pushes one pair for each child. The split's left and right slots are filled only later, when
 * those pairs come off the stack. No step here recurses on tree depth.
 */
#include "regression/RegressionTree.h"

#include "core/Instances.h"
#include "trees/TreeRelease.h"

#include <utility>
#include <vector>

namespace koML {

template <class R>
tRegressionSplit<R>::tRegressionSplit(std::uint64_t featureIndex, SplitCondition condition, float weight,
                                      std::unique_ptr<tRegressionNode<R>> left,
                                      std::unique_ptr<tRegressionNode<R>> right)
    : featureIndex(featureIndex), condition(std::move(condition)), weight(weight), left(std::move(left)),
      right(std::move(right)) {}

template <class R>
tRegressionSplit<R>::~tRegressionSplit() {
    // Both children go to releaseSubtrees along with an accessor that exposes the child pointers
    // of any nested split, so it can reach deeper splits without relying on nested destructor
    // calls.
    releaseSubtrees(left, right, [](tRegressionSplit& split) { return std::tie(split.left, split.right); });
}

namespace {

template <class R>
tRegressionLeaf<R> leafOf(const ValuedDataSet<R>& view) {
    tRegressionLeaf<R> leaf;
    // The view's mean is converted to R here, so a double target still carries the precision the
    // view computed it in.
    leaf.predictedValue = static_cast<R>(view.mean);
    // Below a total weight of 2 the confidence is 0, so the deviation's divisor totalWeight - 1 is
    // never below 1. For example, a single row of weight 1 gets 0 rather than a division by zero.
    leaf.confidenceScore = view.totalWeight < 2.0f ? 0.0f : view.sampleDeviation();
    return leaf;
}

// A new split node in `slot` with no children yet; returns the split for filling them.
template <class R>
tRegressionSplit<R>& placeSplit(std::unique_ptr<tRegressionNode<R>>& slot, std::uint64_t featureIndex,
                                const SplitCondition& condition, float weight) {
    // The condition is copied: a value set gets its own bits.
    auto split = std::make_unique<tRegressionSplit<R>>(featureIndex, condition, weight, nullptr, nullptr);
    // The reference is taken before ownership moves into the node, and it stays valid because
    // moving the unique_ptr does not move the split object itself.
    tRegressionSplit<R>& made = *split;
    slot = std::make_unique<tRegressionNode<R>>(std::in_place_index<1>, std::move(split));
    return made;
}

// Builds a finished tree from a tree of another (or the same) node type with an explicit stack:
// make(from, slot, pending) fills `slot` for the node `from` and pushes the pairs (child, slot)
// still to build onto `pending`.
template <class R, class From, class Make>
std::unique_ptr<tRegressionNode<R>> buildTree(const From& root, Make make) {
    std::unique_ptr<tRegressionNode<R>> result;
    // The result starts empty and is filled through the slot pointer in this first pair. Later
    // slots point into heap-allocated splits, so growing the vector never invalidates them.
    std::vector<std::pair<const From*, std::unique_ptr<tRegressionNode<R>>*>> pending{{&root, &result}};
    while (!pending.empty()) {
        // The pair is copied out before pop_back because make pushes onto the same vector, which
        // may reallocate it.
        const auto [from, to] = pending.back();
        pending.pop_back();
        make(*from, *to, pending);
    }
    return result;
}

} // namespace

template <class R>
std::unique_ptr<tRegressionNode<R>> toRegressionTree(const tRegressionPartitionNode<R>& root) {
    return buildTree<R>(root, [](const tRegressionPartitionNode<R>& from, std::unique_ptr<tRegressionNode<R>>& to,
                                 auto& pending) {
        if (from.index() == 2) {
            to = std::make_unique<tRegressionNode<R>>(std::in_place_index<2>, leafOf(*std::get<2>(from)));
            return;
        }
        // Index 1 is the partition split, so any other alternative that reaches this line is the
        // monostate.
        const tRegressionPartitionSplit<R>& split = *std::get<1>(from); // an empty node throws here
        // The grower's score becomes the finished split's weight field.
        tRegressionSplit<R>& made = placeSplit(to, split.featureIndex, split.condition, split.score);
        // The first side becomes left and the second becomes right. Push order affects only build
        // order, since each pair names its own slot.
        pending.push_back({split.first.get(), &made.left});
        pending.push_back({split.second.get(), &made.right});
    });
}

template <class R>
const tRegressionLeaf<R>& findRegressionLeaf(const tRegressionNode<R>& root, const IAttribute* const* attributes,
                                             const std::vector<DataValue>& instance) {
    const tRegressionNode<R>* node = &root;
    // The loop stops at the first node that is not a split. A monostate node would make the
    // std::get<2> below throw std::bad_variant_access.
    while (node->index() == 1) {
        const tRegressionSplit<R>& split = *std::get<1>(*node);
        // The attributes array and the instance are both indexed by featureIndex, so each must
        // hold at least featureIndex + 1 entries.
        const bool right = attributes[split.featureIndex]->test(split.condition, instance[split.featureIndex]);
        node = right ? split.right.get() : split.left.get();
    }
    return std::get<2>(*node);
}

template <class R>
void deleteRegressionSplit(std::unique_ptr<tRegressionSplit<R>> split) {
    // Resetting runs ~tRegressionSplit, which frees the subtree; a null pointer leaves reset with
    // nothing to do.
    split.reset();
}

template <class R>
std::unique_ptr<tRegressionNode<R>> copyRegressionTree(const tRegressionNode<R>& root) {
    return buildTree<R>(root, [](const tRegressionNode<R>& from, std::unique_ptr<tRegressionNode<R>>& to,
                                 auto& pending) {
        if (from.index() != 1) {
            // A leaf is copied by value. An empty source node stays empty in the copy, whereas
            // toRegressionTree throws on one.
            to = std::make_unique<tRegressionNode<R>>(from.index() == 2 ? tRegressionNode<R>(std::get<2>(from))
                                                                        : tRegressionNode<R>());
            return;
        }
        const tRegressionSplit<R>& split = *std::get<1>(from);
        tRegressionSplit<R>& made = placeSplit(to, split.featureIndex, split.condition, split.weight);
        // A null child is skipped, which leaves the copy's slot null as well.
        if (split.left) pending.push_back({split.left.get(), &made.left});
        if (split.right) pending.push_back({split.right.get(), &made.right});
    });
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(tRegressionSplit)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(toRegressionTree)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(findRegressionLeaf)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(deleteRegressionSplit)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(copyRegressionTree)

} // namespace koML
