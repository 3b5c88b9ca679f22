#pragma once

#include "classifiers/Classifier.h"
#include "core/Instances.h"
#include "core/LabeledDataSet.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace koML {

// The trees of a forest being grown, lent to the row pass with the feature table their splits
// index: the forests that weigh rows between stages or rounds read their trees in place, without
// making a forest classifier (and its compiled form) of them.
struct tLentTrees {
    const tFeatureTable& features;
    std::span<const tWeightedClassificationTree> trees;
};

// The vote of weighted trees for the instance, written into `sums`: each tree's weight times the
// class weights of the leaf the instance reaches, added in tree order (the first tree sets the
// length, as addWeightedLeaf says). The trees are walked a group at a time (reachLeaves) and their
// leaves read in place, so nothing is allocated once `sums` has its length. No tree leaves `sums`
// empty (a buffer reused from row to row keeps nothing of the last row). The forest classifier sums
// its trees with it too.
void sumWeightedLeaves(const tFeatureTable& features, const tInstance& instance,
                       std::span<const tWeightedClassificationTree> trees, tClassWeights& sums);

// The label that the trees give to data-set row `row` of the problem: their vote (each tree's weight
// times the class weights of the leaf the row reaches, summed in tree order; the first class
// strictly above a running maximum that starts at 0, so class 0 when no sum is positive), as a value
// of T. The row's values and the sums go into buffers of the calling thread: nothing is allocated
// per row.
template <class T>
T forestLabel(const tLentTrees& forest, const tInputOutputFeatures& problem, std::uint64_t row);

// The row value of one row of a view: 0 when the trees give the row its label, the row's weight
// otherwise (so a row of weight 0 is 0 either way).
template <class T>
float misclassifiedWeight(const tLentTrees& forest, const LabeledDataSet<T>& view, tWeightedIndex item);

// The row pass: the row value of every row of the view, entry i for row i, computed in a task arena
// of concurrency N (N = 1: in order on the calling thread). The trees and the view are only read.
// An exception of a row reaches the caller once the running rows have ended.
template <class T, unsigned N>
std::vector<float> misclassifiedWeights(const tLentTrees& forest, const LabeledDataSet<T>& view);

// The view that follows a row pass: a new view over the same problem and classes holding every row
// of `view` in order, each with the weight newWeight(weight, misclassified), misclassified being
// whether its row value is above 0; class weights and total are summed anew.
template <class T, class NewWeight>
std::unique_ptr<LabeledDataSet<T>> reweighted(const LabeledDataSet<T>& view, const std::vector<float>& values,
                                              NewWeight newWeight) {
    auto next = std::make_unique<LabeledDataSet<T>>(view.data, view.classCount());
    next->reserve(view.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const tWeightedIndex& row = view.rows()[i];
        next->addRow(row.row, newWeight(row.weight, values[i] > 0.0f));
    }
    return next;
}

#define TOVAN_ROW_PASS_EXTERN(T)                                                                                  \
    extern template T forestLabel<T>(const tLentTrees&, const tInputOutputFeatures&, std::uint64_t);           \
    extern template float misclassifiedWeight<T>(const tLentTrees&, const LabeledDataSet<T>&, tWeightedIndex);   \
    extern template std::vector<float> misclassifiedWeights<T, 1u>(const tLentTrees&, const LabeledDataSet<T>&); \
    extern template std::vector<float> misclassifiedWeights<T, 16u>(const tLentTrees&, const LabeledDataSet<T>&);
TOVAN_EACH_LABEL_TYPE(TOVAN_ROW_PASS_EXTERN)
#undef TOVAN_ROW_PASS_EXTERN

} // namespace koML
