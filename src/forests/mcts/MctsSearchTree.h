#pragma once

// The search tree of the Monte-Carlo tree grower: nodes (a set of rows at one depth of the tree
// being grown) and split nodes (one candidate split of a node's rows into a left and a right child
// node). A search makes up to 100000 expansions of up to one split node per feature, so the tree is
// kept compact: records in chunked arrays, linked by their positions instead of pointers.
//  - Node 0 is the root; split node s has its left child at node 2s + 1 and its right child at
//    2s + 2, so a node's split node and side follow from its position.
//  - The split nodes of a node, made by its one expansion, are a list in the order they were made:
//    the node records the first, each split node the next.
//  - A split node's side statistics are its children's own (the search always updates both
//    together), and its value and its exhausted mark are derived from them when read: the value is
//    the weighted mean of the two children's means, and a split node is exhausted exactly when both
//    children are.
//  - Nothing below an exhausted node changes any more, and only the read-off looks at it: an
//    exhausted node keeps only the split node that the read-off takes (prune), and the positions of
//    the split nodes let go, with their children and everything below them, serve the next split
//    nodes made. The tree thus holds little more than its live part.
//  - Rows are not kept per node: the root holds the tree's rows, and the rows of any other node are
//    derived from them through the split conditions on its path (MctsTreeGrower::rowsOf).
// Releasing the tree (release, or destroying it) gives every chunk back at once; it takes the
// place of cutting the links of a pointer-linked tree.
//
// Values are rollout values in bits (larger is better). Visit counts are integers, so that they keep
// counting where a float would stop (2^24); a node's count is at most 1 + 2 x the number of split
// nodes made, which the tree bounds below 2^31.

#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "core/SplitCondition.h"
#include "forests/mcts/MappedChunks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

// The position of a node or a split node in its search tree.
using tMctsIndex = std::uint32_t;
// No position: the end of a list of split nodes.
inline constexpr tMctsIndex noMctsIndex = ~tMctsIndex{0};

// The statistics of one node.
struct tMctsNodeRecord {
    float valueSum = 0.0f;
    std::uint32_t visitCount = 0;
    // Bit 31: the node is exhausted (no expansion below it can change anything any more; never
    // cleared). Bits 0 to 30: its first split node + 1, or 0 while it has none.
    std::uint32_t splitsAndMark = 0;
};

// One candidate split of a node's rows.
struct tMctsSplitRecord {
    // The condition, in two halves: the bits of the threshold value, the bits of a value set of up to
    // 64 codes, or the address of a larger value set's words.
    std::uint32_t condition[2] = {0, 0};
    tMctsIndex node = 0;         // the node whose rows it divides
    tMctsIndex next = noMctsIndex; // the node's next split node
    std::uint32_t featureIndex = 0;
    // The split search's score (weighted child entropy); copied into the extracted tree only.
    float score = 0.0f;
    float leftWeight = 0.0f;  // total row weight of the left child's rows (fixed at creation)
    float rightWeight = 0.0f; // total row weight of the right child's rows
    // What `condition` holds: the alternative of a threshold value (0 to 11), a value set's words
    // (12), or a value set of k <= 64 codes held in place (13 + k).
    std::uint8_t conditionKind = 0;
};

template <class T>
class MctsSearchTree {
public:
    static constexpr tMctsIndex root = 0;
    // Split nodes one tree can make: visit counts (at most 1 + 2 per split node made) and node
    // positions then stay below 2^32.
    static constexpr std::uint64_t maxSplits = (std::uint64_t{1} << 31) - 2;
    // Bytes a split node takes with its two child nodes, besides the words of a value set of more
    // than 64 codes.
    static constexpr std::size_t bytesPerSplit = sizeof(tMctsSplitRecord) + 2 * sizeof(tMctsNodeRecord);

    // A tree of one fresh root holding `rows`.
    explicit MctsSearchTree(std::unique_ptr<LabeledDataSet<T>> rows);

    // Node statistics.
    float valueSum(tMctsIndex node) const { return nodes[node].valueSum; }
    std::uint32_t visitCount(tMctsIndex node) const { return nodes[node].visitCount; }
    // valueSum / visitCount, 0 before the first value.
    float meanValue(tMctsIndex node) const;
    bool exhausted(tMctsIndex node) const { return (nodes[node].splitsAndMark & exhaustedBit) != 0; }
    void markExhausted(tMctsIndex node) { nodes[node].splitsAndMark |= exhaustedBit; }
    // Sets a node's statistics as they would be after `visits` values summing to `sum`.
    void setStatistics(tMctsIndex node, float sum, std::uint32_t visits);

    // The split nodes of a node, in the order they were made: firstSplit, then nextSplit until
    // noMctsIndex.
    bool hasSplits(tMctsIndex node) const { return (nodes[node].splitsAndMark & ~exhaustedBit) != 0; }
    tMctsIndex firstSplit(tMctsIndex node) const { return (nodes[node].splitsAndMark & ~exhaustedBit) - 1; }
    tMctsIndex nextSplit(tMctsIndex s) const { return splitRecords[s].next; }
    const tMctsSplitRecord& split(tMctsIndex s) const { return splitRecords[s]; }
    static tMctsIndex left(tMctsIndex s) { return 2 * s + 1; }
    static tMctsIndex right(tMctsIndex s) { return 2 * s + 2; }
    // The split node of which a node other than the root is a child, and whether it is the right one.
    static tMctsIndex parentSplit(tMctsIndex node) { return (node - 1) / 2; }
    static bool isRight(tMctsIndex node) { return node % 2 == 0; }
    // (leftWeight / W) (left mean) + (rightWeight / W) (right mean), W = leftWeight + rightWeight.
    float value(tMctsIndex s) const;
    // Both children are exhausted.
    bool splitExhausted(tMctsIndex s) const { return exhausted(left(s)) && exhausted(right(s)); }
    // The node's split node of the highest value (strictly greater from the lowest float: the first
    // of equal values, exhausted ones included); the first one when no value is a number. The node
    // has split nodes.
    tMctsIndex bestSplit(tMctsIndex node) const;
    // The split's condition as the partition takes it.
    SplitCondition condition(tMctsIndex s) const;
    // 0 at the root, one more per split node on the way up.
    std::uint64_t depth(tMctsIndex node) const;
    // The nodes from the root down to `node`: entry d is its ancestor at depth d.
    std::vector<tMctsIndex> pathTo(tMctsIndex node) const;

    // Appends a split node to the list of `node` with two fresh, live children without statistics,
    // and returns its position. The split nodes of one node are made one after another (by its
    // expansion). std::length_error beyond maxSplits split nodes made.
    tMctsIndex addSplit(tMctsIndex node, std::size_t featureIndex, const SplitCondition& condition, float score,
                        float leftWeight, float rightWeight);

    // Adds one value at a node: valueSum += x, visitCount + 1.
    void addValue(tMctsIndex node, float x);
    // Adds the value at the node and carries it up to the root: at each split node on the way, the
    // value carried on becomes (own weight / W) x + (other weight / W) (other side's mean), W the sum
    // of both weights, and is added at the node above.
    void backpropagate(tMctsIndex node, float value);
    // Marks the node exhausted when none of its split nodes is live (also a node without split
    // nodes), and climbs while both children of the split node above are exhausted, checking the
    // node above it. Returns the topmost node it marked, or noMctsIndex.
    tMctsIndex propagateExhausted(tMctsIndex node);
    // Keeps only the best split node of an exhausted node (bestSplit) and lets the others go with
    // everything below them; their positions serve the next split nodes made.
    void prune(tMctsIndex node);

    // The rows of the root and of nodes on the path last derived below it, root first, each an
    // ancestor of the next (kept by MctsTreeGrower::rowsOf).
    struct tHeldRows {
        tMctsIndex node;
        std::uint64_t depth;
        std::unique_ptr<LabeledDataSet<T>> rows;
    };
    std::vector<tHeldRows> heldRows;
    // Hands the root's rows over and lets every other held row list go.
    std::unique_ptr<LabeledDataSet<T>> takeRootRows();

    // Split nodes in the tree now, and made in all.
    std::size_t liveSplitCount() const { return live; }
    std::uint64_t madeSplitCount() const { return made; }
    // The memory the records and value sets take now.
    std::size_t mappedBytes() const;
    // Frees every record, value set and row list at once.
    void release();

private:
    static constexpr std::uint32_t exhaustedBit = std::uint32_t{1} << 31;

    // Lets the split node go with everything below it.
    void freeSubtree(tMctsIndex s);

    tChunkedArray<tMctsNodeRecord, 16> nodes;
    tChunkedArray<tMctsSplitRecord, 15> splitRecords;
    tWordArena valueSets;
    tMctsIndex freeSplits = noMctsIndex; // positions let go, linked by `next`
    tMctsIndex lastMade = noMctsIndex;   // the split node made last (the end of its node's list)
    std::size_t live = 0;
    std::uint64_t made = 0;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(MctsSearchTree)

} // namespace koML
