#pragma once

#include "classifiers/Classifier.h"
#include "core/ClassificationTree.h"
#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "forests/evolutionary/EaSearch.h"

#include <tbb/enumerable_thread_specific.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <memory>
#include <vector>

namespace koML::ea {

// The training rows of one run, gathered once to score trees: every row's input values, one column
// per input feature, with the row's class code and the model's feature table. A tree's fitness is
// its training accuracy: the share of rows whose label the tree alone predicts (the first maximum
// of the class weights of the leaf the row reaches), every row counting 1 whatever its weight.
// Scoring sends the rows down the tree a node at a time, partitioning a list of row positions in
// place with each split's attribute test, and counts them at the leaves per true class. Each thread
// keeps its own position list and counts for the run, so scoring allocates nothing once a thread
// has scored a tree; many threads may score on one object at once.
template <class T>
class tFitnessRows {
public:
    // A label code not below the number of classes (impossible for views made from the metadata)
    // ends the program with a message.
    explicit tFitnessRows(const LabeledDataSet<T>& data);
    tFitnessRows(const tFitnessRows&) = delete;
    tFitnessRows& operator=(const tFitnessRows&) = delete;

    // The accuracy of the tree on the rows (NaN without rows). A node that is neither split nor leaf
    // raises std::bad_variant_access, a feature index beyond the table std::out_of_range, a split
    // without a child std::invalid_argument.
    float fitness(const tClassificationNode& root) const;

private:
    struct tScratch {
        std::vector<std::size_t> positions; // a permutation of the row positions, reordered by every walk
        std::vector<tClassCounts> counts;
        std::vector<std::tuple<const tClassificationNode*, std::size_t, std::size_t>> stack;
    };

    std::unique_ptr<tFeatureTable> features;
    std::vector<std::vector<DataValue>> columns; // [feature][position]
    std::vector<std::uint64_t> codes;            // [position]: the row's class code
    std::size_t classCount;
    mutable tbb::enumerable_thread_specific<tScratch> scratch;
};

// An individual of weight notEvaluated gets its tree's fitness as weight; any other comes back
// unchanged.
template <class T>
tWeightedClassificationTree evaluateFitness(tWeightedClassificationTree individual, const tFitnessRows<T>& rows);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(tFitnessRows)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(evaluateFitness)

} // namespace koML::ea
