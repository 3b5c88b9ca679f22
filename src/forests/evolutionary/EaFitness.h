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
class tFitnessRows {
public:
    // A label code not below the number of classes (impossible for views made from the metadata)
    // ends the program with a message. The view's features must outlive the object.
    explicit tFitnessRows(const LabeledDataSet<T>& data);
    tFitnessRows(const tFitnessRows&) = delete;
    tFitnessRows& operator=(const tFitnessRows&) = delete;

    // The accuracy of the tree on the rows (NaN without rows). A split that its attribute cannot
    // test raises what the attribute's test raises (std::bad_variant_access), one on a feature
    // beyond the inputs std::out_of_range.
    float fitness(const tFlatTree& tree) const;

    // The model's feature table of the view's inputs.
    const tFeatureTable& featureTable() const { return *features; }

private:
    // Counts the rows' right and wrong predictions by their true class. Test is the test of every
    // split of the tree, or `other` for a tree whose splits differ.
    template <tFlatTest Test>
    void countRows(const tFlatTree& tree, std::vector<tClassCounts>& counts) const;

    std::unique_ptr<tFeatureTable> features;
    std::vector<const Feature*> inputs;
    std::vector<std::size_t> offsets;            // [feature]: where its value lies in a row's record
    std::size_t recordSize = 0;
    std::vector<std::uint64_t> records;          // the rows' values, one record of recordSize bytes each
    std::vector<std::uint64_t> rows;             // [position]: the data row
    std::vector<std::uint64_t> codes;            // [position]: the row's class code
    std::size_t classCount;
    mutable tbb::enumerable_thread_specific<std::vector<tClassCounts>> counts;
};

// An individual of weight notEvaluated gets its tree's fitness as weight; any other comes back
// unchanged.
template <class T>
tIndividual evaluateFitness(tIndividual individual, const tFitnessRows<T>& rows);

#define TOVAN_EA_FITNESS_EXTERN(T)           \
    extern template class tFitnessRows<T>; \
    extern template tIndividual evaluateFitness<T>(tIndividual, const tFitnessRows<T>&);
TOVAN_EACH_LABEL_TYPE(TOVAN_EA_FITNESS_EXTERN)
#undef TOVAN_EA_FITNESS_EXTERN

} // namespace koML::ea
