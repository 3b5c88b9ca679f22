/*
 * Runs regression prediction for target type R. It loads the regressor from the model folder, then
 * hands the shared prediction run a step for one instance. When the regressor has a compiled
 * forest, it also hands over a step that walks whole runs of rows straight from the columns. Both
 * steps write the same two cells per row, value then score, so the output text does not depend on
 * which step runs.
 */
#include "prediction/RegressionPredictor.h"

#include "core/RunningStatistics.h"
#include "core/Terminal.h"
#include "regression/Regressor.h"
#include "store/regression/JsonToRegressor.h"
#include "core/Instances.h"

#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

namespace koML {

namespace {

// One row's cells: the value keeps its own precision; the single-precision score is widened
// before formatting.
template <class R>
void appendPrediction(R value, float score, std::string& line) {
    appendFigure(line, static_cast<double>(value));
    line.push_back(',');
    appendFigure(line, static_cast<double>(score));
}

// The lines of runs of rows from the compiled forest, or an empty step when the columns do not have
// the types its nodes compare.
template <class R>
tPredictionSteps::tRowsStep compiledRows(const tCompiledRegressionForest<R>& compiled,
                                         const std::vector<const Feature*>& columns) {
    std::optional<std::vector<tCompiledColumn>> bound = compiled.bindColumns(columns);
    // Columns that the compiled nodes cannot read leave the run on the per-instance step.
    if (!bound) return nullptr;
    // The bound columns move into the step, but the forest is held by reference. It stays alive
    // because runPrediction ends while predictRegression still holds the regressor.
    return [&compiled, bound = std::move(*bound)](std::uint64_t first, std::uint64_t count, std::string& text) {
        std::vector<std::uint64_t> rows(count);
        // The step predicts rows first to first+count-1. For example, first 4096 and count 3 give
        // rows 4096, 4097 and 4098, predicted together in one walk.
        std::iota(rows.begin(), rows.end(), first);
        std::vector<tValueAndScore<R>> predictions(count);
        compiled.walk(bound, rows, predictions.data());
        for (const tValueAndScore<R>& prediction : predictions) {
            appendPrediction(prediction.value, prediction.score, text);
            text.push_back('\n');
        }
    };
}

} // namespace

template <class R>
void predictRegression(tPredictorInput input) {
    std::cout << "Loading regressor from: " << koTerminal::colourBlue << input.modelFolder->string()
              << koTerminal::colourReset << std::endl;
    const std::unique_ptr<Regressor<R>> regressor =
        JsonToRegressor<R, 16u, true>().exec({input.modelFolder, input.metadata, input.summary, true});
    tPredictionSteps steps{&regressor->featureTable(), "Output Value,Confidence Score (SD)", nullptr};
    steps.row = [&regressor](const tInstance& instance, std::string& line) {
        const auto [value, score] = regressor->predict(instance);
        appendPrediction(value, score, line);
    };
    if (const tCompiledRegressionForest<R>* compiled = regressor->compiledForest())
        steps.rows = [compiled](const std::vector<const Feature*>& columns) { return compiledRows(*compiled, columns); };
    runPrediction(input, steps);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(predictRegression)

} // namespace koML
