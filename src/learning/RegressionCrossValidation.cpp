#include "learning/RegressionCrossValidation.h"

#include "core/Random.h"
#include "core/Terminal.h"
#include "core/Timer.h"
#include "learning/RegressionRun.h"
#include "regression/ErrorEvaluator.h"
#include "regression/RegressionLearner.h"
#include "store/regression/RegressorToJson.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace koML {

namespace {

using koTerminal::colourBlue;
using koTerminal::colourReset;

// The rows at list positions inside the hold-out batch go to the hold-out view, the others to the
// training view, both in list order.
template <class R>
void splitFold(const std::vector<tWeightedIndex>& rows, const tBatch& holdOutBatch, ValuedDataSet<R>& training,
               ValuedDataSet<R>& holdOut) {
    const auto [offset, size] = holdOutBatch;
    for (std::uint64_t position = 0; position < rows.size(); ++position) {
        const bool heldOut = position >= offset && position < offset + size;
        (heldOut ? holdOut : training).addRow(rows[position]);
    }
}

// One regressor learnt from every row in file order, saved as the model.
template <class R>
void saveOverallRegressor(const tCrossValidationInput& input, bool verbose) {
    std::cout << std::endl;
    ValuedDataSet<R> everyRow = viewOfEveryRow<R>(*input.features);
    std::unique_ptr<Regressor<R>> regressor;
    if (verbose) {
        std::cout << "Building and saving an overall regressor..." << std::endl;
        regressor = learnRegressor<R, 16u, true>(*input.learnerSettings, everyRow);
    } else {
        regressor = learnRegressor<R, 16u, false>(*input.learnerSettings, everyRow);
    }
    RegressorToJson<R, 16u, true>().exec(tRegressorToJsonInput<R>{regressor.get(), input.features->output->attribute,
                                                                  input.metadataFile, &*input.modelFolder});
}

} // namespace

template <class R>
std::unique_ptr<Regressor<R>> crossValidationRunRegression(bool verbose, std::uint64_t run, std::uint64_t partition,
                                                           const tCrossValidationInput& input,
                                                           ValuedDataSet<R>& training) {
    if (!verbose) return learnRegressor<R, 16u, false>(*input.learnerSettings, training);
    std::cout << "── Cross-validation ─ Run: " << colourBlue << run + 1 << colourReset
              << ", hold-out partition: " << colourBlue << partition + 1 << colourReset << " ──" << std::endl;
    Basics::Timer timer("growing regressor");
    return learnRegressor<R, 16u, true>(*input.learnerSettings, training);
}

template <class R>
tLearningResult crossValidateRegression(const tCrossValidationInput& input, bool verbose) {
    checkCrossValidationInput(input);
    checkRegressionRun(*input.learnerSettings, *input.features);
    const std::uint64_t rowCount = input.features->output->data.rowCount();
    std::vector<tWeightedIndex> rows;
    rows.reserve(rowCount);
    for (std::uint64_t row = 0; row < rowCount; ++row) rows.push_back({row, 1.0f});

    tRegressionStatistics statistics;
    for (std::uint64_t run = 0; run < input.numberOfRuns; ++run) {
        initThreadRandom();
        std::shuffle(rows.begin(), rows.end(), randomEngine()); // each run reshuffles the previous order
        const std::vector<tBatch> batches = splitIntoBatches(rowCount, input.numberOfPartitions);
        for (std::uint64_t partition = 0; partition < batches.size(); ++partition) {
            ValuedDataSet<R> training(input.features);
            ValuedDataSet<R> holdOut(input.features);
            splitFold(rows, batches[partition], training, holdOut);
            const std::unique_ptr<Regressor<R>> regressor =
                crossValidationRunRegression<R>(verbose, run, partition, input, training);
            if (verbose) std::cout << "Computing performance on hold-out data instances..." << std::endl;
            const tErrorEvaluation figures =
                ErrorEvaluator<R, 16u>().exec(tErrorEvaluatorInput<R>{regressor.get(), &holdOut});
            if (verbose) printRegressionFigures(figures, "R² adjusted");
            statistics.add(figures);
        }
    }
    if (verbose) printRegressionAverages(statistics);
    if (input.modelFolder) saveOverallRegressor<R>(input, verbose);
    return statistics.averages();
}

#define TOVAN_REGRESSION_CROSS_VALIDATION(R)                                                          \
    template tLearningResult crossValidateRegression<R>(const tCrossValidationInput&, bool);          \
    template std::unique_ptr<Regressor<R>> crossValidationRunRegression<R>(                           \
        bool, std::uint64_t, std::uint64_t, const tCrossValidationInput&, ValuedDataSet<R>&);
TOVAN_REGRESSION_CROSS_VALIDATION(float)
TOVAN_REGRESSION_CROSS_VALIDATION(double)
#undef TOVAN_REGRESSION_CROSS_VALIDATION

} // namespace koML
