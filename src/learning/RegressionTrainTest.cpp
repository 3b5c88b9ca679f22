#include "learning/RegressionTrainTest.h"

#include "core/Timer.h"
#include "learning/RegressionRun.h"
#include "regression/ErrorEvaluator.h"
#include "regression/RegressionLearner.h"
#include "store/regression/RegressorToJson.h"
#include "core/Instances.h"

#include <iostream>
#include <memory>

namespace koML {

template <class R>
tLearningResult trainTestRegression(const tTrainTestInput& input, bool verbose) {
    const tGrowerSettings settings = checkRegressionRun(*input.learnerSettings, *input.training);
    ValuedDataSet<R> training = viewOfEveryRow<R>(*input.training);
    std::unique_ptr<Regressor<R>> regressor;
    if (verbose) {
        {
            Basics::Timer timer("growing regressor");
            regressor = learnRegressor<R, 16u, true>(settings, training);
        }
        std::cout << "Computing performance on testing data instances..." << std::endl;
    } else {
        regressor = learnRegressor<R, 16u, false>(settings, training);
    }
    const ValuedDataSet<R> testing = viewOfEveryRow<R>(*input.testing);
    const tErrorEvaluation figures = ErrorEvaluator<R, 16u>().exec(tErrorEvaluatorInput<R>{regressor.get(), &testing});
    if (verbose) printRegressionFigures(figures, "R² Adjusted");
    if (input.modelFolder) {
        std::cout << std::endl;
        RegressorToJson<R, 16u, true>().exec(tRegressorToJsonInput<R>{
            regressor.get(), input.training->output->attribute, input.metadataFile, &*input.modelFolder});
    }
    return figures;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(trainTestRegression)

} // namespace koML
