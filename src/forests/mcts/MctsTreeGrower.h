#pragma once

#include "core/Instances.h"
#include "core/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "forests/mcts/MctsSearchTree.h"
#include "growers/simple_random/SimpleTreeGrower.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace koML {

// The argument of MctsTreeGrower::candidateSplit: a node's view (not owned) and an input feature.
template <class T>
struct tSplitRequest {
    const LabeledDataSet<T>* data;
    std::size_t featureIndex;
};

// The classification tree grower that chooses the upper splits of its tree by a Monte-Carlo tree
// search over random candidate splits. From a root node holding all rows it repeatedly selects a
// frontier node by the upper-confidence rule (select), gives it one random candidate split per
// sampled feature, values both sides of each candidate by a rollout (a tree of depth 2 grown by the
// rollout grower, or the node's own class entropy when the node cannot be split), and
// back-propagates the split's value twice; at most 100000 such steps, fewer when the root is
// exhausted. The tree is then read off the search tree by the best-valued candidate of every
// searched node, and every frontier node that can still be split is finished by the finishing
// grower (the configured tree type). Values are log2 K minus an entropy in bits.
//
// All state of one tree lives inside its grow call, so one grower grows trees on several threads at
// once. A node's rows are derived from its parent's when it is expanded or read off, so that
// candidate children keep no row copies between their rollout and their expansion; and an exhausted
// node keeps only the split node that the read-off takes, so that the search tree holds little more
// than its live part.
template <class T>
class MctsTreeGrower : public PartitionTreeGrower<T> {
public:
    // Most select-and-expand steps of one grow call.
    static constexpr std::uint64_t expansionBudget = 100000;

    // Takes the finishing grower over and makes the rollout grower: a SimpleTreeGrower of maximum
    // depth 2 with the settings' desired leaf size and feature proportion.
    MctsTreeGrower(std::unique_ptr<PartitionTreeGrower<T>>&& finishingGrower, tTreeSettings settings);

    // A new tree over a copy of the view (the view is only read).
    std::unique_ptr<tPartitionNode<T>> grow(const LabeledDataSet<T>& data) const override;
    // The same tree with the view itself as the root's rows.
    std::unique_ptr<tPartitionNode<T>> growFrom(std::unique_ptr<LabeledDataSet<T>>&& data) const override;

    // One rollout of the root, then up to `budget` select-and-expand steps while the root is not
    // exhausted; returns the number of steps taken. The root must hold its rows.
    std::uint64_t search(const std::shared_ptr<MctsNode<T>>& root, std::uint64_t budget) const;

    // The frontier node to expand next, walking down from `node`: at every node with split nodes,
    // the live split node of the highest value + 2 sqrt(ln(node visits) / split visits) (the first
    // of equal scores; NaN never wins, and when every live score is NaN the first live split node is
    // taken), then its child: the live one when the other is exhausted, otherwise the right child
    // only when its mean + 2 sqrt(ln(split visits) / child visits) is strictly greater. Float
    // arithmetic throughout. Reads nothing of the grower. Iterative.
    static std::shared_ptr<MctsNode<T>> select(std::shared_ptr<MctsNode<T>> node);
    // The selection's upper-confidence score of a value seen `visits` times below a parent seen
    // `parentVisits` times: value + 2 sqrt(ln(parentVisits) / visits), in float.
    static float confidenceScore(float value, std::uint64_t parentVisits, std::uint64_t visits);

    // Expands a frontier node: ceil(F * feature proportion) sampled features, one random candidate
    // each; every candidate becomes a split node with two rolled-out children and its value is
    // back-propagated twice from the node; then the exhaustion marks are propagated. Every node that
    // ends up exhausted keeps only its best-valued split node (the one the read-off takes: the first
    // of equal values) and, unless it is the root, gives up its rows.
    void expand(std::shared_ptr<MctsNode<T>> node) const;

    // The rollout value of a node's rows R: when the node's depth is below the maximum depth, the
    // desired leaf size below R's row count and R's class entropy H above 0, log2 K minus the leaf
    // entropy of a rollout tree grown on a copy of R; otherwise log2 K - H, and the node is marked
    // exhausted. Changes no statistics.
    float rollout(MctsNode<T>& node) const;

    // The tree read off the search tree from `root`, which must hold its rows: at a node with split
    // nodes, the split of the highest value (the first of equal values, exhausted ones included)
    // partitions the node's rows and both sides are read off, the right one first; a node without
    // split nodes that can still be split (depth below the maximum, more rows than the desired leaf
    // size, class entropy above 0) is grown by the finishing grower from its rows; any other node is
    // a leaf holding its rows. Iterative. The root's rows are taken.
    std::unique_ptr<tPartitionNode<T>> extractTree(std::shared_ptr<MctsNode<T>> root) const;

    // The class entropy of a view in bits: -sum p log2 p over the classes with p = w_c / W above 0
    // (0 for a view of total weight 0 or without classes).
    static float classEntropy(const LabeledDataSet<T>& view);
    // The sum over the leaves of a partition tree, first child before second, of
    // (leaf weight / total) x the leaf's class entropy.
    static float leafEntropy(const tPartitionNode<T>& tree, float total);

    // One random candidate split of the request's feature over every row of the view, through the
    // random split searches' table (tRandomSplitTables<T>): a random threshold of an "f32" / "f64"
    // ordered feature, a random value subset of a nominal unordered one, none for "void"; an ordered
    // "bool" or integer feature ends the program with "RdOrdSplitter, unsupported data type: " + id.
    std::optional<tSplitCandidate> candidateSplit(tSplitRequest<T> request) const;
    // The rows of the view divided by the candidate through the greedy partition table (by the
    // feature's data type id): a new split with two leaf children.
    std::unique_ptr<tPartitionSplit<T>> partition(tPartitionInput<T> request) const;

    tTreeSettings settings;
    std::unique_ptr<PartitionTreeGrower<T>> finishingGrower;
    std::unique_ptr<SimpleTreeGrower<T>> rolloutGrower;
    ReservoirSampler sampler;

private:
    // Whether a node at `depth` with these rows and class entropy may grow below itself: depth below
    // the maximum depth, more rows than the desired leaf size, entropy above 0.
    bool splittable(std::uint64_t depth, const LabeledDataSet<T>& rows, float entropy) const;
    // The rows of a node that holds none: its side of its parent's rows divided by its split node.
    std::unique_ptr<LabeledDataSet<T>> derivedRows(const MctsNode<T>& node) const;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(MctsTreeGrower)

} // namespace koML
