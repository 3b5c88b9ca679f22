/*
 * Counts, per true class, the rows a classifier labels correctly and wrongly. classCountOf sizes
 * one vector of atomic counters from the nominal output attribute, and countPrediction checks each
 * row's label and advances one counter. The three entry points differ only in how predictions
 * arrive: in parallel batches, in a serial loop, or from a list of labels already predicted.
 * Because the counters are atomic, the parallel path can share one vector across tasks without
 * locks.
 */
#include "learning/AccuracyEvaluator.h"

#include "core/Parallel.h"
#include "core/Terminal.h"

#include <string>

namespace koML {

namespace {

// K, the number of values of the output attribute.
template <class T>
std::uint64_t classCountOf(const LabeledDataSet<T>& data) {
    const Attribute& output = data.data->output->attributeData();
    if (!output.isNominal()) koTerminal::exitProgram("Output feature type must be nominal.");
    return output.valueCount();
}

// Counts one row with its predicted label for its true class; the predicted label never indexes
// the counts.
template <class T>
void countPrediction(const LabeledDataSet<T>& data, std::uint64_t row, T predicted, std::vector<tClassAccuracy>& counts) {
    const T label = data.label(row);
    // The label's integer value is its class code, so a label of 2 selects counts[2]. The check
    // below stops an out-of-range code from indexing past the vector.
    const auto code = static_cast<std::uint64_t>(label);
    if (code >= counts.size())
        koTerminal::exitProgram("AccuracyEvaluator: the label " + std::to_string(code) + " of row " +
                                std::to_string(row) + " is not below the number of classes (" +
                                std::to_string(counts.size()) + ").");
    // Any mismatch counts as wrong for the true class, including a predicted label that is itself
    // out of range.
    if (predicted == label) counts[code].correct.fetch_add(1);
    else counts[code].wrong.fetch_add(1);
}

// Predicts one row and counts it.
template <class T>
void countRow(const tAccuracyEvaluatorInput<T>& input, std::uint64_t row, std::vector<tClassAccuracy>& counts) {
    countPrediction(*input.data, row, input.classifier->predict(readInstance(input.data->data->inputs, row)).first,
                    counts);
}

} // namespace

template <class T, unsigned N>
std::vector<tClassAccuracy> AccuracyEvaluator<T, N>::exec(tAccuracyEvaluatorInput<T> input) const {
    // The vector is sized before any row is seen, so a class without rows still gets a record of
    // zeros.
    std::vector<tClassAccuracy> counts(classCountOf(*input.data));
    // perRow captures counts by reference and every task increments the same atomics, so the
    // totals do not depend on how rows are split among tasks.
    auto perRow = Basics::makeLambda([&](tWeightedIndex index) { countRow(input, index.row, counts); });
    Basics::Batch<N, decltype(perRow)&>(perRow).exec(input.data->rows());
    return counts;
}

template <class T>
std::vector<tClassAccuracy> countAccuracy(tAccuracyEvaluatorInput<T> input) {
    std::vector<tClassAccuracy> counts(classCountOf(*input.data));
    // Only index.row is used; row weights play no part.
    for (const tWeightedIndex& index : input.data->rows()) countRow(input, index.row, counts);
    return counts;
}

template <class T>
std::vector<tClassAccuracy> countPredictedAccuracy(const LabeledDataSet<T>& data, const std::vector<T>& predicted) {
    std::vector<tClassAccuracy> counts(classCountOf(data));
    const std::vector<tWeightedIndex>& rows = data.rows();
    // predicted is read in step with the row list, so it needs at least rows.size() labels in that
    // same order.
    for (std::size_t i = 0; i < rows.size(); ++i) countPrediction<T>(data, rows[i].row, predicted[i], counts);
    return counts;
}

// Explicit instantiations for the five label types, matching the extern declarations in the
// header.
#define TOVAN_ACCURACY_EVALUATOR_INSTANCES(T) \
    template class AccuracyEvaluator<T, 16u>; \
    template std::vector<tClassAccuracy> countAccuracy<T>(tAccuracyEvaluatorInput<T>); \
    template std::vector<tClassAccuracy> countPredictedAccuracy<T>(const LabeledDataSet<T>&, const std::vector<T>&);
TOVAN_ACCURACY_EVALUATOR_INSTANCES(bool)
TOVAN_ACCURACY_EVALUATOR_INSTANCES(unsigned char)
TOVAN_ACCURACY_EVALUATOR_INSTANCES(unsigned short)
TOVAN_ACCURACY_EVALUATOR_INSTANCES(unsigned int)
TOVAN_ACCURACY_EVALUATOR_INSTANCES(unsigned long long)
#undef TOVAN_ACCURACY_EVALUATOR_INSTANCES

} // namespace koML
