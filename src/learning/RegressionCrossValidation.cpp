#include "learning/RegressionCrossValidation.h"

#include "core/Random.h"
#include "core/Timer.h"
#include "learning/CrossValidationFolds.h"
#include "learning/RegressionRun.h"
#include "regression/ErrorEvaluator.h"
#include "regression/RegressionLearner.h"
#include "store/regression/RegressorToJson.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace koML {

namespace {

// One regressor learnt from every row in file order, saved as the model.
template <class R>
void saveOverallRegressor(const tCrossValidationInput& input, const tGrowerSettings& settings, bool verbose) {
    std::cout << std::endl;
    ValuedDataSet<R> everyRow = viewOfEveryRow<R>(*input.features);
    std::unique_ptr<Regressor<R>> regressor;
    if (verbose) {
        std::cout << "Building and saving an overall regressor..." << std::endl;
        regressor = learnRegressor<R, 16u, true>(settings, everyRow);
    } else {
        regressor = learnRegressor<R, 16u, false>(settings, everyRow);
    }
    RegressorToJson<R, 16u, true>().exec(tRegressorToJsonInput<R>{regressor.get(), input.features->output->attribute,
                                                                  input.metadataFile, &*input.modelFolder});
}

} // namespace

template <class R>
std::unique_ptr<Regressor<R>> crossValidationRunRegression(bool verbose, std::uint64_t run, std::uint64_t partition,
                                                           const tGrowerSettings& settings,
                                                           ValuedDataSet<R>& training) {
    if (!verbose) return learnRegressor<R, 16u, false>(settings, training);
    printFoldHeader(run, partition);
    Basics::Timer timer("growing regressor");
    return learnRegressor<R, 16u, true>(settings, training);
}

template <class R>
tLearningResult crossValidateRegression(const tCrossValidationInput& input, bool verbose) {
    checkCrossValidationInput(input);
    const tGrowerSettings settings = checkRegressionRun(*input.learnerSettings, *input.features);
    const std::uint64_t rowCount = input.features->output->data.rowCount();
    std::vector<tWeightedIndex> rows = unitWeightRows(rowCount);

    tRegressionStatistics statistics;
    for (std::uint64_t run = 0; run < input.numberOfRuns; ++run) {
        // Each run reshuffles the previous order. std::shuffle on this file's random state, not
        // shuffleRows: that one draws in another order from another state, so it would deal other
        // folds than regression cross-validation always has.
        initThreadRandom();
        std::shuffle(rows.begin(), rows.end(), randomEngine());
        const std::vector<tBatch> batches = splitIntoBatches(rowCount, input.numberOfPartitions);
        for (std::uint64_t partition = 0; partition < batches.size(); ++partition) {
            ValuedDataSet<R> training(input.features);
            ValuedDataSet<R> holdOut(input.features);
            splitFold(rows, batches[partition], training, holdOut);
            const std::unique_ptr<Regressor<R>> regressor =
                crossValidationRunRegression<R>(verbose, run, partition, settings, training);
            if (verbose) std::cout << "Computing performance on hold-out data instances..." << std::endl;
            const tErrorEvaluation figures =
                ErrorEvaluator<R, 16u>().exec(tErrorEvaluatorInput<R>{regressor.get(), &holdOut});
            if (verbose) printRegressionFigures(figures, "R² adjusted");
            statistics.add(figures);
        }
    }
    if (verbose) printRegressionAverages(statistics);
    if (input.modelFolder) saveOverallRegressor<R>(input, settings, verbose);
    return statistics.averages();
}

#define TOVAN_REGRESSION_CROSS_VALIDATION(R)                                                          \
    template tLearningResult crossValidateRegression<R>(const tCrossValidationInput&, bool);          \
    template std::unique_ptr<Regressor<R>> crossValidationRunRegression<R>(                           \
        bool, std::uint64_t, std::uint64_t, const tGrowerSettings&, ValuedDataSet<R>&);
TOVAN_REGRESSION_CROSS_VALIDATION(float)
TOVAN_REGRESSION_CROSS_VALIDATION(double)
#undef TOVAN_REGRESSION_CROSS_VALIDATION

} // namespace koML
