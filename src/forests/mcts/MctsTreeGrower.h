#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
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
// once. The search tree keeps no rows but the root's: a node's rows are derived from the root's
// when it is expanded, through the rows kept along the path expanded last (rowsOf), and read off
// again by the extraction.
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

    // The most memory one search tree of this grower can take on a view over `data` with
    // `rowCount` rows: every expansion of the budget making a split node for each sampled feature
    // (with the largest value set of an unordered feature), and the row lists that the search holds
    // at once (the root's, those kept along a path, a candidate's two sides, a rollout's copy and
    // its splits).
    std::uint64_t searchTreeBound(const tInputOutputFeatures& data, std::size_t rowCount) const;
    // The most split nodes one search can make on `rowCount` rows of `featureCount` input features:
    // min(budget, the nodes that can be expanded) x the sampled features.
    std::uint64_t splitNodeBound(std::size_t featureCount, std::size_t rowCount) const;

    // One rollout of the root, then up to `budget` select-and-expand steps while the root is not
    // exhausted; returns the number of steps taken.
    std::uint64_t search(MctsSearchTree<T>& tree, std::uint64_t budget) const;

    // The frontier node to expand next, walking down from `node`: at every node with split nodes,
    // the live split node of the highest value + 2 sqrt(ln(node visits) / split visits) (the first
    // of equal scores; NaN never wins, and when every live score is NaN the first live split node is
    // taken), then its child: the live one when the other is exhausted, otherwise the right child
    // only when its mean + 2 sqrt(ln(split visits) / child visits) is strictly greater. Float
    // arithmetic throughout; split visits are the sum of both children's. Reads nothing of the
    // grower. Iterative.
    static tMctsIndex select(const MctsSearchTree<T>& tree, tMctsIndex node);
    // The selection's upper-confidence score of a value seen `visits` times below a parent seen
    // `parentVisits` times: value + 2 sqrt(ln(parentVisits) / visits), in float.
    static float confidenceScore(float value, std::uint64_t parentVisits, std::uint64_t visits);

    // Expands a frontier node: ceil(F * feature proportion) sampled features, one random candidate
    // each over the node's rows; every candidate becomes a split node with two rolled-out children
    // (left first) and its value is back-propagated twice from the node; then the exhaustion marks
    // are propagated.
    void expand(MctsSearchTree<T>& tree, tMctsIndex node) const;

    // The rollout value of a node at `depth` holding `rows` (R): when the depth is below the maximum
    // depth, the desired leaf size below R's row count and R's class entropy H above 0, log2 K minus
    // the leaf entropy of a rollout tree grown on a copy of R; otherwise log2 K - H, and the node is
    // marked exhausted. Changes no statistics.
    float rollout(MctsSearchTree<T>& tree, tMctsIndex node, const LabeledDataSet<T>& rows, std::uint64_t depth) const;

    // The rows of a node: the root's own, or its side of its parent's rows divided by its split
    // node, derived from the deepest node on its path whose rows the tree still holds. The tree then
    // holds the rows of the nodes on this path (those beyond twice the root's row count let go,
    // nearest the node last), until the next call. The reference lives until then.
    const LabeledDataSet<T>& rowsOf(MctsSearchTree<T>& tree, tMctsIndex node) const;

    // The tree read off the search tree from the root: at a node with split nodes, the split of the
    // highest value (the first of equal values, exhausted ones included) partitions the node's rows
    // and both sides are read off, the right one first; a node without split nodes that can still
    // be split (depth below the maximum, more rows than the desired leaf size, class entropy above
    // 0) is grown by the finishing grower from its rows; any other node is a leaf holding its rows.
    // Iterative. The root's rows are taken, and the tree holds no rows afterwards.
    std::unique_ptr<tPartitionNode<T>> extractTree(MctsSearchTree<T>& tree) const;

    // Refines a leaf of a partition tree at `depth` in place, greedily: while a leaf can still be
    // split (depth below the maximum, more rows than the desired leaf size, class entropy H above
    // 0), ceil(F * feature proportion) features are sampled as an expansion samples them, each gets
    // one random candidate over every row, and the lowest score wins (the first of equal scores);
    // the leaf becomes that split, storing H minus the score, and both children are refined one
    // depth further down, the first completely before the second. A leaf without a candidate stays
    // as it is. The search does not use it. Iterative; std::bad_variant_access when the node is not
    // a leaf.
    void refineGreedy(tPartitionNode<T>& leaf, std::uint64_t depth) const;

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
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(MctsTreeGrower)

} // namespace koML
