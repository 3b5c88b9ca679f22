/*
 * Converts compact classification trees and grown partition trees to the flat pre-order form and
 * back, and provides the primitives for appending, copying and editing its nodes. Each node keeps
 * a fixed-size record. Leaf weights, value-set bit words and conditions that fit no typed test
 * live in side arrays that nodes reference by offset. build walks a source tree with an explicit
 * stack, appending each node when it is popped and patching the parent split's second-child
 * position at that moment. storeCondition chooses each split's test, reuses or allocates its side
 * storage, and feeds noteTest, which keeps the tree-wide common test up to date.
 */
#include "forests/evolutionary/FlatTree.h"

#include "classifiers/Classifier.h"
#include "core/Attribute.h"
#include "core/DataType.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace koML::ea {

namespace {

// Marks a stack entry, such as the root, that is the second child of no split.
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// Positions and offsets are 32-bit: a tree would need tens of gigabytes to pass them.
std::uint32_t position32(std::size_t position) {
    // The maximum itself is rejected too, so every stored position or offset is strictly below it.
    if (position >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("evolutionary forest: a tree too large for its flat form");
    return static_cast<std::uint32_t>(position);
}

// The value-set test of each nominal code type (ids 1 to 5).
constexpr tFlatTest setTests[] = {tFlatTest::other, tFlatTest::setBool, tFlatTest::setU8, tFlatTest::setU16,
                                  tFlatTest::setU32, tFlatTest::setU64};

// The test a split of `feature` with `condition` gets.
tFlatTest testOf(std::uint64_t feature, const SplitCondition& condition, const tFeatureTable& features) {
    if (feature >= features.attributes.size()) return tFlatTest::other;
    const Attribute& attribute = asAttribute(*features.attributes[feature]);
    if (attribute.isNominal()) {
        // A value-set condition whose pointer is empty falls back to `other`, as does a nominal
        // attribute whose code type is outside the listed range.
        const tValueSet* set = std::get_if<1>(&condition);
        if (set == nullptr || !*set || attribute.dataType < dataTypeBool || attribute.dataType > dataTypeU64)
            return tFlatTest::other;
        // Index 0 of setTests is never chosen here, because the range check above excludes it.
        return setTests[attribute.dataType];
    }
    const DataValue* threshold = std::get_if<0>(&condition);
    // The threshold's type must equal the attribute's type; for example, a double threshold on an
    // f32 attribute becomes `other`.
    if (threshold == nullptr || threshold->index() != attribute.dataType) return tFlatTest::other;
    if (attribute.dataType == dataTypeF32) return tFlatTest::thresholdF32;
    if (attribute.dataType == dataTypeF64) return tFlatTest::thresholdF64;
    return tFlatTest::other;
}

bool isSetTest(tFlatTest test) { return test >= tFlatTest::setBool && test <= tFlatTest::setU64; }

// Rounds up to whole 64-bit words: 64 codes need 1 word, and 65 codes need (65 + 63) / 64 = 2.
std::size_t wordCount(std::size_t codes) { return (codes + 63) / 64; }

// What build reads of a source split.
struct tSourceSplit {
    std::uint64_t feature;
    const SplitCondition* condition;
    float weight;
    const void* first;
    const void* second;
};

} // namespace

std::size_t tFlatTree::subtreeEnd(std::size_t position) const {
    while (!isLeaf(position)) position = nodes[position].second;
    return position + 1;
}

std::span<const float> tFlatTree::classWeights(std::size_t leaf) const {
    const tFlatNode& node = nodes[leaf];
    return {weights.data() + node.value.span.offset, node.value.span.size};
}

SplitCondition tFlatTree::condition(std::size_t split) const {
    const tFlatNode& node = nodes[split];
    if (node.test == tFlatTest::thresholdF32) return makeThresholdCondition(DataValue{node.value.f32});
    if (node.test == tFlatTest::thresholdF64) return makeThresholdCondition(DataValue{node.value.f64});
    if (node.test == tFlatTest::other) return otherCondition(split);
    std::vector<bool> bits(node.value.span.size);
    const std::uint64_t* set = words.data() + node.value.span.offset;
    // Unpacks exactly `size` codes from the packed words, ignoring any padding bits in the last
    // word.
    for (std::size_t code = 0; code < bits.size(); ++code) bits[code] = ((set[code / 64] >> (code % 64)) & 1u) != 0;
    return makeValueSetCondition(std::move(bits));
}

void tFlatTree::storeCondition(tFlatNode& node, const SplitCondition& condition, const tFeatureTable& features) {
    const tFlatTest test = testOf(node.feature, condition, features);
    // The previous test must be read before it is overwritten, because it decides whether the
    // node's existing slot can be reused.
    const tFlatTest old = node.test;
    node.test = test;
    // shared only widens, so replacing a condition never narrows it back to a single test.
    noteTest(test);
    if (test == tFlatTest::thresholdF32) {
        node.value.f32 = std::get<float>(std::get<0>(condition));
    } else if (test == tFlatTest::thresholdF64) {
        node.value.f64 = std::get<double>(std::get<0>(condition));
    } else if (test == tFlatTest::other) {
        // An `other` split keeps its slot; any other split takes a new one.
        if (old != tFlatTest::other) node.value.span.offset = position32(others.size());
        if (old != tFlatTest::other) others.push_back(condition);
        else others[node.value.span.offset] = condition;
    } else {
        const std::vector<bool>& bits = *std::get<1>(condition);
        // A set of as many words as the old one takes its place; otherwise new words.
        const bool inPlace = isSetTest(old) && wordCount(node.value.span.size) == wordCount(bits.size());
        if (!inPlace) {
            node.value.span.offset = position32(words.size());
            words.resize(words.size() + wordCount(bits.size()));
        }
        node.value.span.size = position32(bits.size());
        std::uint64_t* set = words.data() + node.value.span.offset;
        // Clearing is needed because reused words still hold the old set's bits.
        std::fill(set, set + wordCount(bits.size()), 0);
        for (std::size_t code = 0; code < bits.size(); ++code)
            if (bits[code]) set[code / 64] |= std::uint64_t{1} << (code % 64);
    }
}

void tFlatTree::noteTest(tFlatTest test) {
    // The first split test becomes the common test. A different test later turns it into `other`;
    // for example, f32, f32, then setU8 gives thresholdF32 and then other.
    if (test == tFlatTest::leaf || test == shared) return;
    shared = shared == tFlatTest::leaf ? test : tFlatTest::other;
}

void tFlatTree::setCondition(std::size_t split, SplitCondition condition, const tFeatureTable& features) {
    storeCondition(nodes[split], condition, features);
}

std::size_t tFlatTree::appendSplit(std::uint64_t feature, const SplitCondition& condition, float weight,
                                   const tFeatureTable& features) {
    tFlatNode node;
    node.feature = feature;
    node.weight = weight;
    // Because `leaf` is neither `other` nor a set test, storeCondition always gives the new split
    // a fresh others slot or fresh words.
    node.test = tFlatTest::leaf; // no slot of its own yet
    storeCondition(node, condition, features);
    nodes.push_back(node);
    return position32(nodes.size() - 1);
}

std::size_t tFlatTree::appendLeaf(std::span<const float> classWeights) {
    tFlatNode node;
    // feature holds the predicted class: the first class of maximal weight.
    node.feature = firstMaximumClass(classWeights);
    node.value.span.offset = position32(weights.size());
    node.value.span.size = position32(classWeights.size());
    weights.insert(weights.end(), classWeights.begin(), classWeights.end());
    nodes.push_back(node);
    return position32(nodes.size() - 1);
}

std::size_t tFlatTree::appendCopy(const tFlatTree& source, std::size_t position) {
    tFlatNode node = source.nodes[position];
    // A leaf is re-appended through appendLeaf, which copies its weights into this tree and
    // recomputes its predicted class.
    if (node.test == tFlatTest::leaf) return appendLeaf(source.classWeights(position));
    noteTest(node.test);
    // Offsets are rebased into this tree's side arrays, while threshold values travel inside the
    // node record. The copied `second` still refers to the source tree until the caller fixes it
    // with setSecond.
    if (node.test == tFlatTest::other) {
        node.value.span.offset = position32(others.size());
        others.push_back(source.otherCondition(position));
    } else if (isSetTest(node.test)) {
        const std::uint64_t* set = source.words.data() + node.value.span.offset;
        node.value.span.offset = position32(words.size());
        words.insert(words.end(), set, set + wordCount(node.value.span.size));
    }
    nodes.push_back(node);
    return position32(nodes.size() - 1);
}

void tFlatTree::clear() {
    nodes.clear();
    weights.clear();
    words.clear();
    others.clear();
    // Resetting the common test lets a tree rebuilt in the same storage start without the old
    // tree's tests.
    shared = tFlatTest::leaf;
}

void tFlatTree::setSecond(std::size_t split, std::size_t second) { nodes[split].second = position32(second); }

template <class Node, class LeafOf, class SplitOf>
tFlatTree tFlatTree::build(const Node& root, const tFeatureTable& features, LeafOf leafOf, SplitOf splitOf) {
    tFlatTree tree;
    // (node, the split whose second child it is, or none)
    std::vector<std::pair<const Node*, std::size_t>> stack{{&root, none}};
    while (!stack.empty()) {
        const auto [node, parent] = stack.back();
        stack.pop_back();
        // A null child pointer is reported as bad_variant_access, the same error std::get raises
        // for a node that is neither split nor leaf.
        if (node == nullptr) throw std::bad_variant_access();
        // tree.size() is the position this node is about to take, so the parent split's second
        // child is patched before the append.
        if (parent != none) tree.setSecond(parent, tree.size());
        if (const std::optional<std::span<const float>> leaf = leafOf(*node)) {
            tree.appendLeaf(*leaf);
            continue;
        }
        const tSourceSplit split = splitOf(*node);
        const std::size_t position = tree.appendSplit(split.feature, *split.condition, split.weight, features);
        // The second child is pushed first so the first child is popped next and lands at position
        // + 1, as the pre-order layout requires.
        stack.emplace_back(static_cast<const Node*>(split.second), position);
        stack.emplace_back(static_cast<const Node*>(split.first), none);
    }
    return tree;
}

tFlatTree tFlatTree::fromTree(const tClassificationNode& root, const tFeatureTable& features) {
    return build(
        root, features,
        [](const tClassificationNode& node) -> std::optional<std::span<const float>> {
            // Index 2 is a leaf and index 1 a split. For any other index, std::get<1> in the split
            // lambda throws bad_variant_access.
            if (node.index() != 2) return std::nullopt;
            const tClassificationLeaf& leaf = std::get<2>(node);
            // A leaf with zero classes may have null weights; it becomes an empty span.
            if (leaf.classCount != 0 && !leaf.classWeights) throw std::invalid_argument("classification leaf without weights");
            return std::span<const float>(leaf.classWeights.get(), leaf.classCount);
        },
        [](const tClassificationNode& node) {
            const tClassificationSplit& split = *std::get<1>(node);
            return tSourceSplit{split.featureIndex, &split.condition, split.weight, split.first.get(), split.second.get()};
        });
}

template <class T>
tFlatTree tFlatTree::fromPartition(const tPartitionNode<T>& root, const tFeatureTable& features) {
    return build(
        root, features,
        [](const tPartitionNode<T>& node) -> std::optional<std::span<const float>> {
            if (node.index() != 2) return std::nullopt;
            const LabeledDataSet<T>& view = *std::get<2>(node);
            return std::span<const float>(view.classWeights(), view.classCount());
        },
        [](const tPartitionNode<T>& node) {
            const tPartitionSplit<T>& split = *std::get<1>(node);
            // A partition split's score is stored as the flat node's weight.
            return tSourceSplit{split.featureIndex, &split.condition, split.score, split.first.get(), split.second.get()};
        });
}

std::unique_ptr<tClassificationNode> tFlatTree::toTree() const {
    std::unique_ptr<tClassificationNode> root;
    // A tree without nodes converts to a null root.
    if (nodes.empty()) return root;
    // Each entry pairs a flat position with the owning pointer that should receive the rebuilt
    // node.
    std::vector<std::pair<std::size_t, std::unique_ptr<tClassificationNode>*>> stack{{0, &root}};
    while (!stack.empty()) {
        const auto [position, target] = stack.back();
        stack.pop_back();
        if (isLeaf(position)) {
            const std::span<const float> weights = classWeights(position);
            tClassificationLeaf leaf;
            leaf.classCount = weights.size();
            // Each leaf gets its own heap array holding a copy of the flat tree's weights.
            leaf.classWeights.reset(new float[weights.size()]);
            std::copy(weights.begin(), weights.end(), leaf.classWeights.get());
            *target = std::make_unique<tClassificationNode>(std::in_place_index<2>, std::move(leaf));
            continue;
        }
        const tFlatNode& node = nodes[position];
        auto split = std::make_unique<tClassificationSplit>();
        split->featureIndex = node.feature;
        split->condition = condition(position);
        split->weight = node.weight;
        // The reference is taken before the unique_ptr moves into the variant. The split object
        // itself stays put, so pointers to its child slots remain valid.
        tClassificationSplit& made = *split;
        *target = std::make_unique<tClassificationNode>(std::in_place_index<1>, std::move(split));
        stack.emplace_back(node.second, &made.second);
        // Because targets are explicit pointers, pop order only affects allocation order, not
        // where a child ends up.
        stack.emplace_back(position + 1, &made.first);
    }
    return root;
}

// Explicitly instantiates fromPartition for each label type, matching the extern declarations in
// the header.
#define TOVAN_FLAT_TREE_INSTANCE(T) \
    template tFlatTree tFlatTree::fromPartition<T>(const tPartitionNode<T>&, const tFeatureTable&);
TOVAN_EACH_LABEL_TYPE(TOVAN_FLAT_TREE_INSTANCE)
#undef TOVAN_FLAT_TREE_INSTANCE

} // namespace koML::ea
