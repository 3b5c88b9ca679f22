#pragma once

#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "forests/evolutionary/EaSearch.h"
#include "forests/evolutionary/FlatTree.h"

#include <tbb/enumerable_thread_specific.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace koML::ea {

// The training rows of one run, to score trees: a tree's fitness is its training accuracy, the share
// of rows whose label the tree alone predicts (the first maximum of the class weights of the leaf
// the row reaches), every row counting 1 whatever its weight. The rows' input values are gathered
// once, row by row in their own data types (a row's values share a cache line or two, where the
// data's columns lie far apart); scoring walks the rows down the flat tree several side by side and
// counts them per true class. Each thread keeps its own counts for the run, so scoring allocates
// nothing once a thread has scored a tree; many threads may score on one object at once.
template <class T>
class tFitnessRows final : public tRowCounter {
public:
    // A label code not below the number of classes (impossible for views made from the metadata)
    // ends the program with a message. The view's features must outlive the object.
    explicit tFitnessRows(const LabeledDataSet<T>& data);
    tFitnessRows(const tFitnessRows&) = delete;
    tFitnessRows& operator=(const tFitnessRows&) = delete;

    // The rows' right and wrong predictions by true class (one entry per class). A split that its
    // attribute cannot test raises what the attribute's test raises (std::bad_variant_access), one
    // on a feature beyond the inputs std::out_of_range.
    std::vector<tClassCounts> counts(const tFlatTree& tree) const;
    // The accuracy of the tree on the rows (NaN without rows).
    float fitness(const tFlatTree& tree) const { return accuracyFitness(counts(tree)); }
    // The counts of the tree that `into` becomes when its subtree at `graftAt` is replaced by the
    // subtree at `graft` of `from` (or of that tree without its unreachable branches: every row
    // reaches a leaf of the same weights), from `into`'s own counts: only the rows that reach
    // graftAt are walked, since every other row keeps its leaf.
    std::vector<tClassCounts> graftCounts(const tFlatTree& into, std::span<const tClassCounts> intoCounts,
                                          std::size_t graftAt, const tFlatTree& from, std::size_t graft) const;

    // The counts of the rows that reach a node, each walked from there down.
    std::vector<tClassCounts> countsAt(const tFlatTree& tree, std::size_t node) const override;

    // The model's feature table of the view's inputs.
    const tFeatureTable& featureTable() const { return *features; }

    // Whether the test of a split that its attribute tests itself holds for the row at `i`.
    bool otherHolds(const tFlatTree& tree, std::size_t split, std::size_t i) const;

private:
    // Counts the rows at `positions` from the node at `start` down. Test is the test of every split
    // of the tree, or `other` for a tree whose splits differ.
    template <tFlatTest Test>
    void countRows(const tFlatTree& tree, std::size_t start, std::span<const std::size_t> positions,
                   std::vector<tClassCounts>& counts) const;
    void countFrom(const tFlatTree& tree, std::size_t start, std::span<const std::size_t> positions,
                   std::vector<tClassCounts>& counts) const;
    // The positions of the rows that reach a node (in the calling thread's scratch list).
    const std::vector<std::size_t>& rowsReaching(const tFlatTree& tree, std::size_t node) const;
    template <tFlatTest Test>
    void findRowsReaching(const tFlatTree& tree, std::size_t node, std::vector<std::size_t>& reaching) const;
    std::unique_ptr<tFeatureTable> features;
    std::vector<const Feature*> inputs;
    std::vector<std::size_t> offsets;            // [feature]: where its value lies in a row's record
    std::size_t recordSize = 0;
    std::vector<std::uint64_t> values;           // the rows' values, one record of recordSize bytes each
    std::vector<std::uint64_t> rows;             // [position]: the data row
    std::vector<std::uint64_t> codes;            // [position]: the row's class code
    std::vector<std::size_t> allPositions;       // 0, 1, ..., one per row
    std::size_t classCount;
    mutable tbb::enumerable_thread_specific<std::vector<std::size_t>> scratch;
};

// An individual of weight notEvaluated gets its tree's fitness as weight (from the counts it came
// with, else from its tree's counts, which it keeps); any other comes back unchanged.
template <class T>
tIndividual evaluateFitness(tIndividual individual, const tFitnessRows<T>& rows);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(tFitnessRows)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(evaluateFitness)

} // namespace koML::ea
