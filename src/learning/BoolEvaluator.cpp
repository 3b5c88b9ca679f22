/*
 * Turns each row's class weights into a record for ROC-AUC: whether the row's true label is the
 * positive label, and the positive label's share of the weights. evaluateRow pairs the true label
 * with positiveShare. BoolEvaluator asks the classifier for weights in parallel batches, while
 * evaluateDistributions reuses weights already computed. Both return records in the view's
 * row-list order.
 */
#include "learning/BoolEvaluator.h"

#include "core/Parallel.h"

#include <cmath>
#include <cstdint>

namespace koML {

namespace {

// Example: weights {1, 3} with positive 1 sum to 4 and give 0.75; weights {0, 0} sum to 0 and give
// 1/2.
float positiveShare(const tClassWeights& distribution, std::uint64_t positive) {
    const std::size_t classes = distribution.size();
    // A positive code beyond the distribution has no entry to read, so it scores 0 without
    // touching memory.
    if (positive >= classes) return 0.0f;
    float sum = 0.0f;
    for (std::size_t c = 0; c < classes; ++c) sum += distribution[c];
    // No evidence either way (weights that sum to nothing, or are not numbers): every class is
    // equally likely.
    const float uniform = 1.0f / static_cast<float>(classes);
    // Written as a negated comparison so that a NaN sum also takes the uniform branch, since NaN >
    // 0 is false.
    if (!(sum > 0.0f)) return uniform;
    const float share = distribution[positive] / sum;
    // A positive sum can still give a non-finite share. For instance, an infinite entry makes the
    // sum infinite and the share inf/inf, which is NaN, so the score falls back to uniform.
    return std::isfinite(share) ? share : uniform;
}

template <class T>
tBoolEvaluation evaluateRow(const LabeledDataSet<T>& data, std::uint64_t row, const tClassWeights& distribution,
                            T positiveLabel) {
    return tBoolEvaluation{data.label(row) == positiveLabel,
                           positiveShare(distribution, static_cast<std::uint64_t>(positiveLabel))};
}

} // namespace

template <class T, unsigned N>
std::vector<tBoolEvaluation> BoolEvaluator<T, N>::exec(tBoolEvaluatorInput<T> input) const {
    // input outlives the batch, so capturing it by reference is enough; each task only reads it.
    auto perRow = Basics::makeLambda([&input](tWeightedIndex index) {
        return evaluateRow(*input.data, index.row,
                           input.classifier->getDistribution(readInstance(input.data->data->inputs, index.row)),
                           input.positiveLabel);
    });
    return Basics::Batch<N, decltype(perRow)&>(perRow).exec(input.data->rows());
}

template <class T>
std::vector<tBoolEvaluation> evaluateDistributions(const LabeledDataSet<T>& data,
                                                   const std::vector<tClassWeights>& distributions, T positiveLabel) {
    const std::vector<tWeightedIndex>& rows = data.rows();
    // Sized up front so that each record lands at its row-list index.
    std::vector<tBoolEvaluation> evaluations(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        evaluations[i] = evaluateRow(data, rows[i].row, distributions[i], positiveLabel);
    return evaluations;
}

// Both the 16-thread and the 1-thread variants are instantiated for every label type.
#define TOVAN_BOOL_EVALUATOR_INSTANCES(T) \
    template class BoolEvaluator<T, 16u>; \
    template class BoolEvaluator<T, 1u>;  \
    template std::vector<tBoolEvaluation> evaluateDistributions<T>(const LabeledDataSet<T>&, \
                                                                   const std::vector<tClassWeights>&, T);
TOVAN_BOOL_EVALUATOR_INSTANCES(bool)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned char)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned short)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned int)
TOVAN_BOOL_EVALUATOR_INSTANCES(unsigned long long)
#undef TOVAN_BOOL_EVALUATOR_INSTANCES

} // namespace koML
