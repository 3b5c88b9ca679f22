#pragma once

// The compiled form of a forest of weighted trees, built once for prediction: per tree a flat array
// of nodes and a leaf table, each node holding its feature's position, a comparison chosen by the
// feature's data type (the threshold kept in that type, or a value set as bits) and the positions of
// its two children. It is walked over the typed columns of a block of rows, never through per-row
// values. A classification forest gives exactly the class weights that the pointer walk gives: the
// leaves' weights times the tree weights, added in tree order in single precision; a regression
// forest gives the pointer forest's mean of the reached leaves. Both take the same node walk.

#include "core/Attribute.h"
#include "trees/ClassificationTree.h"
#include "core/DataSet.h"
#include "core/FeatureTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace koML {

// How a node compares the row's value: a threshold of one data type (the value goes to the second
// child unless it is below the threshold, so NaN goes there too), the void attribute (always the
// second child), or a value set over codes of one type (the code's bit).
enum class tCompiledTest : std::uint8_t {
    always,
    thresholdBool, thresholdU8, thresholdU16, thresholdU32, thresholdU64,
    thresholdI8, thresholdI16, thresholdI32, thresholdI64, thresholdF32, thresholdF64,
    setBool, setU8, setU16, setU32, setU64,
};

// A child position: a node of the same tree, or with `leafFlag` set, a leaf of its table.
using tCompiledRef = std::uint32_t;
inline constexpr tCompiledRef leafFlag = tCompiledRef{1} << 31;

struct tCompiledNode {
    std::uint32_t feature = 0;
    tCompiledTest test = tCompiledTest::always;
    tCompiledRef child[2] = {0, 0}; // [0] where the test is false, [1] where it is true
    union {
        bool b;
        std::uint64_t u;
        std::int64_t i;
        float f32;
        double f64;
        struct {
            std::uint32_t offset; // first word in the tree's set words
            std::uint32_t size;   // codes in the set
        } set;
    } value{};
};

// A regression leaf's pair, and a regression prediction: the value and its confidence score.
template <class R>
struct tValueAndScore {
    R value = R(0);
    float score = 0.0f;
};

// One compiled tree: nodes, value-set bits, leaves of `width` entries each (class weights of a
// classification tree, one value-and-score pair of a regression tree), and the weight.
template <class Leaf>
struct tCompiledTreeOf {
    std::vector<tCompiledNode> nodes;
    std::vector<std::uint64_t> setWords;
    std::vector<Leaf> leaves;
    tCompiledRef root = 0;
    float weight = 0.0f;
    // The test all nodes share (as a number), or one past the last test when they differ.
    std::uint8_t uniformTest = 0;
};
using tCompiledTree = tCompiledTreeOf<float>;
template <class R>
using tCompiledRegressionTree = tCompiledTreeOf<tValueAndScore<R>>;

// Builds one compiled tree node by node (parents before their children are known).
template <class Leaf>
class tCompiledTreeBuilderOf {
public:
    tCompiledTreeBuilderOf(const tFeatureTable& features, std::size_t width) : features(features), width(width) {}

    // A split of the feature at that position with its condition; empty when the condition is not
    // of the kind the attribute tests (a threshold of another type, a missing value set), which the
    // compiled form does not take. The feature index must be below the table's size.
    std::optional<tCompiledRef> addSplit(std::uint64_t featureIndex, const SplitCondition& condition);
    // A leaf; empty when its length is not the tree's width.
    std::optional<tCompiledRef> addLeaf(std::span<const Leaf> entries);
    // Sets a child of a split made before.
    void setChild(tCompiledRef split, bool second, tCompiledRef child) { tree.nodes[split].child[second ? 1 : 0] = child; }
    // The tree with its root and weight; the builder is spent.
    tCompiledTreeOf<Leaf> finish(tCompiledRef root, float weight);

private:
    const tFeatureTable& features;
    std::size_t width;
    tCompiledTreeOf<Leaf> tree;
};
using tCompiledTreeBuilder = tCompiledTreeBuilderOf<float>;

// The typed storage of one data column, as the walk reads it.
struct tCompiledColumn {
    tDataTypeId dataType = 0;
    const void* values = nullptr;              // every type but bool and void
    const std::vector<bool>* bits = nullptr;   // bool
};

// What every compiled forest shares: per feature position, the data type its nodes read, and the
// binding of data columns to it.
class tCompiledColumnTypes {
public:
    // The columns of the features (one per feature, in table order) as the walk reads them, or empty
    // when a feature that some node tests has a column of another data type than the node compares
    // (the pointer form then reports the mismatch as it always has).
    std::optional<std::vector<tCompiledColumn>> bindColumns(std::span<const Feature* const> columns) const;

    // Rows a task walks together out of `rows`: the trees are taken in turn over all of them, so a
    // tree's upper levels serve many rows while they are in the cache (deep trees are far larger
    // than the cache, and a small block would fetch the same upper nodes again for every block).
    // A multiple of 64 from 64 to 4096, small enough that the rows make about 32 tasks.
    static std::size_t rowsPerTask(std::size_t rows);

protected:
    // Notes the column types the nodes read.
    void noteNodes(const std::vector<tCompiledNode>& nodes);

private:
    // Per feature position, the data type its nodes read (void: none reads it).
    std::vector<tDataTypeId> columnTypes;
};

class tCompiledForest : public tCompiledColumnTypes {
public:
    // Takes the trees over (at least one, all with leaves of `width` weights).
    tCompiledForest(std::vector<tCompiledTree>&& trees, std::size_t width);

    // The compiled form of the pointer trees, or nullptr when a tree holds something the compiled
    // form does not take (an empty node, a condition of another kind than its attribute tests,
    // leaves of unequal lengths, too many nodes): the pointer form then serves alone.
    static std::unique_ptr<tCompiledForest> compile(const tFeatureTable& features,
                                                   const std::vector<tWeightedClassificationTree>& trees);

    std::size_t width() const { return leafWidth; }
    std::size_t treeCount() const { return trees.size(); }
    // The compiled trees, each with its weight.
    std::span<const tCompiledTree> compiledTrees() const { return trees; }

    // The class weights of the rows: `out` receives width() weights per row, row i at
    // i * width(). Exactly the sums of the pointer walk. A nominal code beyond its value set ends
    // the program as the attribute's test does.
    void walk(std::span<const tCompiledColumn> columns, std::span<const std::uint64_t> rows, float* out) const;

    // The class weights of one row given as values, one per feature in table order (each of its
    // attribute's own type, else std::bad_variant_access as the attribute's test raises); `out`
    // receives width() weights.
    void walkValues(std::span<const DataValue> values, float* out) const;

    // The same over many rows, blocks of rows walked in parallel (task-arena concurrency 16).
    std::vector<float> walkInParallel(std::span<const tCompiledColumn> columns, std::span<const std::uint64_t> rows) const;

private:
    std::vector<tCompiledTree> trees;
    std::size_t leafWidth;
};

// The compiled form of a regression forest: each row's prediction is the plain mean of the reached
// leaves' values (summed in R in tree order, divided by the tree count as R) and of their
// confidence scores (summed in float in tree order), exactly as the pointer forest gives it; tree
// weights take no part.
template <class R>
class tCompiledRegressionForest : public tCompiledColumnTypes {
public:
    // Takes the trees over (at least one).
    explicit tCompiledRegressionForest(std::vector<tCompiledRegressionTree<R>>&& trees);

    std::size_t treeCount() const { return trees.size(); }

    // The predictions of the rows, row i in out[i]. A nominal code beyond its value set ends the
    // program as the attribute's test does.
    void walk(std::span<const tCompiledColumn> columns, std::span<const std::uint64_t> rows,
              tValueAndScore<R>* out) const;
    // The prediction of one row given as values (as tCompiledForest::walkValues takes them).
    tValueAndScore<R> walkValues(std::span<const DataValue> values) const;
    // The same over many rows, blocks of rows walked in parallel (task-arena concurrency 16).
    std::vector<tValueAndScore<R>> walkInParallel(std::span<const tCompiledColumn> columns,
                                                  std::span<const std::uint64_t> rows) const;

private:
    std::vector<tCompiledRegressionTree<R>> trees;
};

#define TOVAN_COMPILED_FOREST_EXTERN(Leaf) extern template class tCompiledTreeBuilderOf<Leaf>;
TOVAN_COMPILED_FOREST_EXTERN(float)
TOVAN_COMPILED_FOREST_EXTERN(tValueAndScore<float>)
TOVAN_COMPILED_FOREST_EXTERN(tValueAndScore<double>)
#undef TOVAN_COMPILED_FOREST_EXTERN
extern template class tCompiledRegressionForest<float>;
extern template class tCompiledRegressionForest<double>;

} // namespace koML
