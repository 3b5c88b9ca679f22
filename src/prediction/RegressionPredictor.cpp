#include "prediction/RegressionPredictor.h"

#include "core/RunningStatistics.h"
#include "core/Terminal.h"
#include "regression/Regressor.h"
#include "store/regression/JsonToRegressor.h"

#include <iostream>
#include <memory>
#include <string>

namespace koML {

template <class R>
void predictRegression(tPredictorInput input) {
    std::cout << "Loading regressor from: " << koTerminal::colourBlue << input.modelFolder->string()
              << koTerminal::colourReset << std::endl;
    const std::unique_ptr<Regressor<R>> regressor =
        JsonToRegressor<R, 16u, true>().exec({input.modelFolder, input.metadata, input.summary});
    tPredictionSteps steps{&regressor->featureTable(), "Output Value,Confidence Score (SD)", nullptr};
    // The value keeps its own precision; the single-precision score is widened before formatting.
    steps.row = [&regressor](const tInstance& instance, std::string& line) {
        const auto [value, score] = regressor->predict(instance);
        line += formatFigure(static_cast<double>(value));
        line.push_back(',');
        line += formatFigure(static_cast<double>(score));
    };
    runPrediction(input, steps);
}

template void predictRegression<float>(tPredictorInput);
template void predictRegression<double>(tPredictorInput);

} // namespace koML
