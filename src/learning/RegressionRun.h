#pragma once

#include "core/ErrorEvaluation.h"
#include "core/GrowerSettings.h"
#include "core/LabeledDataSet.h"
#include "core/LearningInputs.h"
#include "core/RunningStatistics.h"
#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <cstddef>
#include <optional>
#include <filesystem>
#include <string_view>

namespace koML {

// What both regression drivers share: the view of every row, the checks made before any work, and
// the report lines.

// A view of rows 0 .. n - 1 (n the output column's length) in file order, weight 1 each.
template <class R>
ValuedDataSet<R> viewOfEveryRow(const tInputOutputFeatures& features);

// Reads the learner settings of a regression run once, before any learning, refusing a run that
// cannot be sound (readRegressionLearner): grower settings with unknown names, negative
// proportions, a problem without input features, no feature or no row for a tree (judged against
// the training rows), no trees, or more trees than fit in memory.
tGrowerSettings checkRegressionRun(const rapidjson::Value& learnerSettings, const tInputOutputFeatures& features);

// The six figure lines of one evaluation: "MSE:", "MAE:", "RMSE:" (the square root of the MSE), "R²:",
// adjustedLabel + ":" and "RMSLE:", each label right-aligned in 18 bytes, the value green in "%f"
// right-aligned in 16 ("nan" for an undefined figure). Leaves standard output in fixed notation.
void printRegressionFigures(const tErrorEvaluation& figures, std::string_view adjustedLabel);

// The running statistics of the cross-validation figures, one per reported figure.
struct tRegressionStatistics {
    tRunningStatistics mse;
    tRunningStatistics mae;
    tRunningStatistics rmse;
    tRunningStatistics r2;
    tRunningStatistics r2Adjusted;
    tRunningStatistics rmsle;

    // Adds the figures of one fold, every one of them: a figure that is not defined for the fold
    // (NaN, such as R² on hold-out rows of one target value) makes its average NaN.
    void add(const tErrorEvaluation& figures);
    // The averages, each mean rounded to float.
    tErrorEvaluation averages() const;
};

// The results block: an empty line, the heading, then one line per figure: label right-aligned in
// 20 bytes, mean green in 16, " ± ", the half-width for z = 1.96 green.
void printRegressionAverages(const tRegressionStatistics& statistics);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(viewOfEveryRow)

} // namespace koML
