#pragma once

#include "classifiers/ForestClassifier.h"
#include "core/Instances.h"
#include "core/LabeledDataSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

// The label that the forest gives to data-set row `row` of the problem: the forest's vote (each
// tree's weight times the class weights of the leaf the row reaches, summed in tree order; the first
// class strictly above a running maximum that starts at 0, so class 0 when no sum is positive), as a
// value of T. The row's values and the sums go into buffers of the calling thread: nothing is
// allocated per row.
template <class T>
T forestLabel(const ForestClassifier<T>& forest, const tInputOutputFeatures& problem, std::uint64_t row);

// The row value of one row of a view: 0 when the forest gives the row its label, the row's weight
// otherwise (so a row of weight 0 is 0 either way).
template <class T>
float misclassifiedWeight(const ForestClassifier<T>& forest, const LabeledDataSet<T>& view, tWeightedIndex item);

// The row pass: the row value of every row of the view, entry i for row i, computed in a task arena
// of concurrency N (N = 1: in order on the calling thread). The forest and the view are only read.
// An exception of a row reaches the caller once the running rows have ended.
template <class T, unsigned N>
std::vector<float> misclassifiedWeights(const ForestClassifier<T>& forest, const LabeledDataSet<T>& view);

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

#define TOVAN_ROW_PASS_EXTERN(T)                                                                                 \
    extern template T forestLabel<T>(const ForestClassifier<T>&, const tInputOutputFeatures&, std::uint64_t);  \
    extern template float misclassifiedWeight<T>(const ForestClassifier<T>&, const LabeledDataSet<T>&,          \
                                                 tWeightedIndex);                                             \
    extern template std::vector<float> misclassifiedWeights<T, 1u>(const ForestClassifier<T>&,                  \
                                                                   const LabeledDataSet<T>&);                  \
    extern template std::vector<float> misclassifiedWeights<T, 16u>(const ForestClassifier<T>&,                 \
                                                                    const LabeledDataSet<T>&);
TOVAN_EACH_LABEL_TYPE(TOVAN_ROW_PASS_EXTERN)
#undef TOVAN_ROW_PASS_EXTERN

} // namespace koML
