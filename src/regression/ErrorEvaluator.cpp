#include "regression/ErrorEvaluator.h"

#include "core/Parallel.h"
#include "core/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace koML {

namespace {

// One scored row, every figure single precision as the formulas take them.
struct tScoredRow {
    float predicted = 0.0f;
    float target = 0.0f;
    float weight = 0.0f;
};

template <class R>
tScoredRow scoreRow(const Regressor<R>& regressor, const ValuedDataSet<R>& data, const tWeightedIndex& row,
                    std::vector<DataValue>& instance) {
    instance.clear();
    for (const Feature* feature : data.features->inputs) instance.push_back(feature->get(row.row));
    return tScoredRow{static_cast<float>(regressor.predict(instance).first), static_cast<float>(data.target(row.row)),
                      row.weight};
}

// The rows scored by the regressor's compiled form over the view's columns, blocks of rows in
// parallel, or nothing when it has none or the columns are not of the types its nodes compare.
template <class R>
std::optional<std::vector<tScoredRow>> scoreCompiled(const Regressor<R>& regressor, const ValuedDataSet<R>& data) {
    const tCompiledRegressionForest<R>* compiled = regressor.compiledForest();
    if (compiled == nullptr) return std::nullopt;
    const std::optional<std::vector<tCompiledColumn>> columns = compiled->bindColumns(data.features->inputs);
    if (!columns) return std::nullopt;
    std::vector<std::uint64_t> rows;
    rows.reserve(data.rows.size());
    for (const tWeightedIndex& row : data.rows) rows.push_back(row.row);
    const std::vector<tValueAndScore<R>> predictions = compiled->walkInParallel(*columns, rows);
    std::vector<tScoredRow> scored(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        scored[i] = tScoredRow{static_cast<float>(predictions[i].value), static_cast<float>(data.target(rows[i])),
                               data.rows[i].weight};
    return scored;
}

// The figures from the scored rows, in row order; one pass for the weighted target mean, one for
// the sums. Nothing here depends on which thread scored which row.
tErrorEvaluation summarise(const std::vector<tScoredRow>& rows, float totalWeight, std::size_t featureCount) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    tErrorEvaluation result;
    if (rows.empty()) {
        result.r2 = nan;
        result.r2Adjusted = nan;
        return result;
    }

    double weightSum = 0.0;
    double weightedTargetSum = 0.0;
    for (const tScoredRow& row : rows) {
        weightSum += row.weight;
        weightedTargetSum += static_cast<double>(row.weight) * row.target;
    }
    const double targetMean = weightSum > 0.0 ? weightedTargetSum / weightSum : 0.0;

    double squaredErrors = 0.0;
    double absoluteErrors = 0.0;
    double squaredDeviations = 0.0;
    double squaredLogRatios = 0.0;
    bool logDefined = true;
    for (const tScoredRow& row : rows) {
        const float e = (row.predicted - row.target) * row.weight;
        squaredErrors += static_cast<double>(e) * static_cast<double>(e);
        absoluteErrors += std::fabs(static_cast<double>(e));
        const double deviation = (static_cast<double>(row.target) - targetMean) * row.weight;
        squaredDeviations += deviation * deviation;
        // The logarithm needs both values above -1; one that is not leaves the figure undefined.
        if (!(row.target > -1.0f) || !(row.predicted > -1.0f)) logDefined = false;
        const float l = std::log((row.target + 1.0f) / (row.predicted + 1.0f));
        squaredLogRatios += static_cast<double>(l) * static_cast<double>(l);
    }
    const double n = static_cast<double>(rows.size());
    result.mse = static_cast<float>(squaredErrors / n);
    result.mae = static_cast<float>(absoluteErrors / n);
    result.rmsle = logDefined ? static_cast<float>(std::sqrt(squaredLogRatios / n)) : nan;

    const float totalSquares = static_cast<float>(squaredDeviations / n);
    if (!(totalSquares > 0.0f)) { // constant targets: R² says nothing
        result.r2 = nan;
        result.r2Adjusted = nan;
        return result;
    }
    // The quotient of the two means in double, rounded once: an MSE beyond the float range (errors
    // near 2e19 between targets of +-1e19) is infinite as a figure, but R² still has its value.
    const float q = static_cast<float>(squaredErrors / squaredDeviations);
    result.r2 = 1.0f - q;
    const float freedom = totalWeight - 1.0f - static_cast<float>(featureCount);
    result.r2Adjusted = freedom > 0.0f ? 1.0f - ((totalWeight - 1.0f) / freedom) * q : nan;
    return result;
}

} // namespace

template <class R>
tErrorEvaluation evaluateErrors(tErrorEvaluatorInput<R> input) {
    const ValuedDataSet<R>& data = *input.data;
    std::vector<tScoredRow> scored;
    scored.reserve(data.rows.size());
    std::vector<DataValue> instance;
    instance.reserve(data.features->inputs.size());
    for (const tWeightedIndex& row : data.rows) scored.push_back(scoreRow(*input.regressor, data, row, instance));
    return summarise(scored, data.totalWeight, data.features->inputs.size());
}

template <class R, unsigned N>
tErrorEvaluation ErrorEvaluator<R, N>::exec(tErrorEvaluatorInput<R> input) const {
    const ValuedDataSet<R>& data = *input.data;
    if (std::optional<std::vector<tScoredRow>> scored = scoreCompiled(*input.regressor, data))
        return summarise(*scored, data.totalWeight, data.features->inputs.size());
    const std::size_t n = data.rows.size();
    std::vector<tScoredRow> scored(n);
    // Rows go out in contiguous batches, a few per thread, so each batch reuses one instance
    // vector; every row's result lands in its own slot.
    const std::uint64_t batchCount = std::max<std::uint64_t>(1, std::min<std::uint64_t>(n, 4 * N));
    auto lambda = Basics::makeLambda([&](tBatch batch) {
        std::vector<DataValue> instance;
        instance.reserve(data.features->inputs.size());
        for (std::uint64_t i = batch.first; i < batch.first + batch.second; ++i)
            scored[i] = scoreRow(*input.regressor, data, data.rows[i], instance);
    });
    Basics::Batch<N, decltype(lambda)&>(lambda).exec(splitIntoBatches(n, batchCount));
    return summarise(scored, data.totalWeight, data.features->inputs.size());
}

template tErrorEvaluation evaluateErrors<float>(tErrorEvaluatorInput<float>);
template tErrorEvaluation evaluateErrors<double>(tErrorEvaluatorInput<double>);
template class ErrorEvaluator<float, 16u>;
template class ErrorEvaluator<double, 16u>;

} // namespace koML
