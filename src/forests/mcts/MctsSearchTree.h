#pragma once

// The search tree of the Monte-Carlo tree grower: nodes (a set of rows at one depth of the tree
// being grown) and split nodes (one candidate split of a node's rows into a left and a right child
// node), made with std::make_shared and linked by strong shared pointers in both directions. The
// cycles are cut by MctsNode::unlink before the root is released; tMctsTreeRelease does that on
// every way out of a grow, an exception included.
//
// Values are rollout values in bits (larger is better). Visit counts are integers, so that they keep
// counting where a float would stop (2^24).

#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "core/SplitCondition.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

template <class T>
struct MctsSplitNode;

template <class T>
struct MctsNode {
    // The split node of which this node is a child; empty at the root.
    std::shared_ptr<MctsSplitNode<T>> parent;
    // 0 for the left child of its split, 1 for the right child (and at the root, where it is not read).
    std::int32_t isRight = 1;
    float meanValue = 0.0f; // valueSum / visitCount
    float valueSum = 0.0f;
    std::uint64_t visitCount = 0;
    // The node's rows, held only while something may still be derived from them: the root's for the
    // whole search, an expanded node's while it is not exhausted (its children's rows are derived
    // from them when a child is expanded). A new child gives its rows up after its rollout.
    std::unique_ptr<LabeledDataSet<T>> rows;
    std::uint64_t depth = 0;
    // No expansion below this node can change anything any more; never cleared.
    bool exhausted = false;
    // The candidate splits, in the order of creation.
    std::vector<std::shared_ptr<MctsSplitNode<T>>> splits;

    // Adds one value at this node: valueSum += x, visitCount + 1, meanValue renewed.
    void addValue(float x);
    // Adds the value here and carries it up to the root: at each split node above, the side of the
    // node gets the value, the split's value is renewed, and the value carried on becomes
    // (own weight / W) x + (other weight / W) (other side's mean), W the sum of both weights.
    void backpropagate(float value);
    // Marks this node exhausted when none of its split nodes is live (also a node without split
    // nodes), and climbs while both children of the split above are exhausted, marking that split
    // node and checking the node above it.
    void propagateExhausted();
    // Cuts every parent link of the subtree below this node and empties every splits vector, and
    // cuts this node's own parent link; releasing the last pointer to the node then frees the whole
    // subtree. Iterative: any depth is safe.
    void unlink();
};

template <class T>
struct MctsSplitNode {
    // The node whose rows this split divides.
    std::shared_ptr<MctsNode<T>> parent;
    std::uint64_t featureIndex = 0;
    // A value at or above the threshold, or a code in the set, goes right.
    SplitCondition condition;
    // The split search's score (weighted child entropy); copied into the extracted tree only.
    float score = 0.0f;
    float value = 0.0f;
    // Both children are exhausted; never cleared.
    bool exhausted = false;
    std::shared_ptr<MctsNode<T>> left; // the first side: value below the threshold, code outside the set
    float leftWeight = 0.0f;           // total row weight of the left child's rows
    float leftValueSum = 0.0f;
    std::uint64_t leftVisitCount = 0;
    std::shared_ptr<MctsNode<T>> right;
    float rightWeight = 0.0f;
    float rightValueSum = 0.0f;
    std::uint64_t rightVisitCount = 0;

    // value = (leftWeight / W) (leftValueSum / leftVisitCount) + (rightWeight / W)
    // (rightValueSum / rightVisitCount), W = leftWeight + rightWeight.
    void updateValue();
};

// Owns a search tree through its root and unlinks it when destroyed, so that every node and split
// node is freed however the grow that made it ends.
template <class T>
class tMctsTreeRelease {
public:
    explicit tMctsTreeRelease(std::shared_ptr<MctsNode<T>> root) : root(std::move(root)) {}
    ~tMctsTreeRelease() {
        if (root) root->unlink();
    }
    tMctsTreeRelease(const tMctsTreeRelease&) = delete;
    tMctsTreeRelease& operator=(const tMctsTreeRelease&) = delete;

private:
    std::shared_ptr<MctsNode<T>> root;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(MctsNode)
TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(MctsSplitNode)

} // namespace koML
