#pragma once

#include "trees/ClassificationTree.h"
#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "trees/PartitionTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The form in which the evolutionary search keeps its trees: a compact classification tree laid out
// in a few contiguous arrays, so that copying, grafting and freeing a tree cost a handful of
// allocations whatever its size, and scoring walks an array. Nodes are stored in pre-order: a
// split's first child follows it, its second child is at a stored position, and every subtree is a
// contiguous range of positions.
namespace koML::ea {

// How a split tests a row, chosen once from its feature's attribute and its condition: a threshold
// of an f32 or f64 attribute, a value set of a nominal attribute read by its code type, or any other
// pairing (kept as the condition itself and tested by the attribute, with the attribute's own
// errors).
enum class tFlatTest : std::uint8_t { leaf, thresholdF32, thresholdF64, setBool, setU8, setU16, setU32, setU64, other };

struct tFlatNode {
    // A split's feature index; a leaf's first class of maximal weight (what the leaf predicts).
    std::uint64_t feature = 0;
    // A split's second child (where the attribute's test holds); its first child is the next node.
    std::uint32_t second = 0;
    tFlatTest test = tFlatTest::leaf;
    // A split's stored score.
    float weight = 0.0f;
    union {
        float f32;
        double f64;
        // A leaf's class weights, a value set's words (size in codes) or, for `other`, the
        // position of the condition (offset).
        struct {
            std::uint32_t offset;
            std::uint32_t size;
        } span;
    } value{};
};

class tFlatTree {
public:
    // A tree without nodes (a moved-from or value-made tree); every other tree holds at least a leaf.
    tFlatTree() = default;

    // The flat form of a compact tree / of a grown partition tree, with the same nodes, conditions,
    // scores and leaves; the features decide each split's test. A node that is neither split nor
    // leaf raises std::bad_variant_access.
    static tFlatTree fromTree(const tClassificationNode& root, const tFeatureTable& features);
    template <class T>
    static tFlatTree fromPartition(const tPartitionNode<T>& root, const tFeatureTable& features);
    // The compact tree of the same shape, conditions, scores and leaves (the way back of fromTree).
    std::unique_ptr<tClassificationNode> toTree() const;

    std::size_t size() const { return nodes.size(); }
    const tFlatNode& operator[](std::size_t position) const { return nodes[position]; }
    const tFlatNode* data() const { return nodes.data(); }
    bool isLeaf(std::size_t position) const { return nodes[position].test == tFlatTest::leaf; }
    // One past the last position of the subtree at `position`.
    std::size_t subtreeEnd(std::size_t position) const;

    // The test every split of the tree has: `leaf` for a tree without a split, `other` where splits
    // of different tests have been in the tree (a walk then looks at each node's own).
    tFlatTest commonTest() const { return shared; }

    std::span<const float> classWeights(std::size_t leaf) const;
    const std::uint64_t* setWords() const { return words.data(); }
    // The condition of a split, rebuilt as its attribute tests it.
    SplitCondition condition(std::size_t split) const;
    // The condition of an `other` split in place.
    const SplitCondition& otherCondition(std::size_t split) const { return others[nodes[split].value.span.offset]; }

    // Replaces the condition of a split (feature, score and children stay).
    void setCondition(std::size_t split, SplitCondition condition, const tFeatureTable& features);

    // Building in pre-order: appends a copy of node `position` of `source` (its condition or class
    // weights with it) and returns its position here; a split's second child is set when it is known.
    std::size_t appendCopy(const tFlatTree& source, std::size_t position);
    void setSecond(std::size_t split, std::size_t second);
    void reserve(std::size_t nodeCount) { nodes.reserve(nodeCount); }
    // Leaves no node but keeps the storage, for a tree to be built anew in it.
    void clear();

private:
    std::size_t appendSplit(std::uint64_t feature, const SplitCondition& condition, float weight,
                            const tFeatureTable& features);
    std::size_t appendLeaf(std::span<const float> classWeights);
    void storeCondition(tFlatNode& node, const SplitCondition& condition, const tFeatureTable& features);
    void noteTest(tFlatTest test);
    template <class Node, class LeafOf, class SplitOf>
    static tFlatTree build(const Node& root, const tFeatureTable& features, LeafOf leafOf, SplitOf splitOf);

    std::vector<tFlatNode> nodes;
    std::vector<float> weights;        // the leaves' class weights
    std::vector<std::uint64_t> words;  // the value sets' bits, code c at bit c % 64 of word c / 64
    std::vector<SplitCondition> others;
    tFlatTest shared = tFlatTest::leaf;
};

#define TOVAN_FLAT_TREE_EXTERN(T) \
    extern template tFlatTree tFlatTree::fromPartition<T>(const tPartitionNode<T>&, const tFeatureTable&);
TOVAN_EACH_LABEL_TYPE(TOVAN_FLAT_TREE_EXTERN)
#undef TOVAN_FLAT_TREE_EXTERN

} // namespace koML::ea
