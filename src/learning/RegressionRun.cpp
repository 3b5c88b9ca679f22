#include "learning/RegressionRun.h"

#include "core/Json.h"
#include "core/Terminal.h"
#include "regression/RegressionLearner.h"
#include "core/Instances.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>

namespace koML {

namespace {

using koTerminal::colourGreen;
using koTerminal::colourReset;

constexpr int figureLabelWidth = 18;
constexpr int averageLabelWidth = 20;
constexpr int valueWidth = 16;

// The label right-aligned in its field (counted in bytes), then the colon where the label has none.
void printLabel(std::string_view label, bool colonAfter, int width) {
    std::cout << std::right << std::setw(width) << std::string(label);
    if (colonAfter) std::cout << ':';
}

void printFigureLine(std::string_view label, bool colonAfter, double value) {
    printLabel(label, colonAfter, figureLabelWidth);
    std::cout << std::fixed << colourGreen << std::setw(valueWidth) << formatFigure(value) << colourReset << std::endl;
}

void printAverageLine(std::string_view label, bool colonAfter, const tRunningStatistics& statistics) {
    printLabel(label, colonAfter, averageLabelWidth);
    const double mean = static_cast<float>(statistics.mean);
    std::cout << colourGreen << std::fixed << std::setw(valueWidth) << formatFigure(mean) << colourReset << " ± "
              << colourGreen << formatFigure(statistics.halfWidth(1.96)) << colourReset << std::endl;
}

float averageOf(const tRunningStatistics& statistics) { return static_cast<float>(statistics.mean); }

} // namespace

template <class R>
ValuedDataSet<R> viewOfEveryRow(const tInputOutputFeatures& features) {
    ValuedDataSet<R> view(&features);
    const std::uint64_t rowCount = features.output->data.rowCount();
    view.rows.reserve(rowCount);
    for (std::uint64_t row = 0; row < rowCount; ++row) view.addRow(row, 1.0f);
    return view;
}

tGrowerSettings checkRegressionRun(const rapidjson::Value& learnerSettings, const tInputOutputFeatures& features) {
    return readRegressionLearner(learnerSettings, {features.inputs.size(), features.output->data.rowCount()});
}

void printRegressionFigures(const tErrorEvaluation& figures, std::string_view adjustedLabel) {
    printFigureLine("MSE:", false, figures.mse);
    printFigureLine("MAE:", false, figures.mae);
    printFigureLine("RMSE:", false, std::sqrt(static_cast<double>(figures.mse)));
    printFigureLine("R²", true, figures.r2);
    printFigureLine(adjustedLabel, true, figures.r2Adjusted);
    printFigureLine("RMSLE:", false, figures.rmsle);
}

void tRegressionStatistics::add(const tErrorEvaluation& figures) {
    mse.add(figures.mse);
    mae.add(figures.mae);
    rmse.add(std::sqrt(static_cast<double>(figures.mse)));
    r2.add(figures.r2);
    r2Adjusted.add(figures.r2Adjusted);
    rmsle.add(figures.rmsle);
}

tErrorEvaluation tRegressionStatistics::averages() const {
    return tErrorEvaluation{averageOf(mse), averageOf(mae), averageOf(r2), averageOf(r2Adjusted), averageOf(rmsle)};
}

void printRegressionAverages(const tRegressionStatistics& statistics) {
    std::cout << std::endl << "────────── Cross-validation results ──────────" << std::endl;
    printAverageLine("Average MSE:", false, statistics.mse);
    printAverageLine("Average MAE:", false, statistics.mae);
    printAverageLine("Average RMSE:", false, statistics.rmse);
    printAverageLine("Average R²", true, statistics.r2);
    printAverageLine("Avg R² adjusted", true, statistics.r2Adjusted);
    printAverageLine("Average RMSLE:", false, statistics.rmsle);
}

TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(viewOfEveryRow)

} // namespace koML
