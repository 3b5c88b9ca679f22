/*
 * Row passes that find which rows a forest gets wrong: forestLabel takes the forest's vote on one
 * row, misclassifiedWeight turns that into the row's weight or 0, and misclassifiedWeights runs it
 * over every row of a view through Basics::Batch. Instances exist for each label type at
 * concurrency 1 and 16.
 */
#include "forests/calibrated_cascade/RowPass.h"

#include "core/Parallel.h"

namespace koML {

template <class T>
T forestLabel(const ForestClassifier<T>& forest, const tInputOutputFeatures& problem, std::uint64_t row) {
    // One buffer pair per thread, reused for every row that thread labels, so batch tasks never
    // share them.
    thread_local tInstance instance;
    thread_local tClassWeights sums;
    readInstance(problem.inputs, row, instance);
    forest.sumLeaves(instance, sums);
    // Example: sums {0.2, 0.5, 0.5} give class 1, the first of the tie, and all zeros give class
    // 0.
    return labelOfClass<T>(firstMaximumClass(std::span<const float>(std::begin(sums), sums.size())));
}

template <class T>
float misclassifiedWeight(const ForestClassifier<T>& forest, const LabeledDataSet<T>& view, tWeightedIndex item) {
    return forestLabel(forest, *view.data, item.row) == view.label(item.row) ? 0.0f : item.weight;
}

template <class T, unsigned N>
std::vector<float> misclassifiedWeights(const ForestClassifier<T>& forest, const LabeledDataSet<T>& view) {
    auto perRow = Basics::makeLambda([&](tWeightedIndex item) { return misclassifiedWeight(forest, view, item); });
    return Basics::Batch<N, decltype(perRow)&>(perRow).exec(view.rows());
}

#define TOVAN_ROW_PASS_INSTANCE(T)                                                                             \
    template T forestLabel<T>(const ForestClassifier<T>&, const tInputOutputFeatures&, std::uint64_t);       \
    template float misclassifiedWeight<T>(const ForestClassifier<T>&, const LabeledDataSet<T>&, tWeightedIndex); \
    template std::vector<float> misclassifiedWeights<T, 1u>(const ForestClassifier<T>&, const LabeledDataSet<T>&); \
    template std::vector<float> misclassifiedWeights<T, 16u>(const ForestClassifier<T>&, const LabeledDataSet<T>&);
TOVAN_EACH_LABEL_TYPE(TOVAN_ROW_PASS_INSTANCE)

} // namespace koML
