#pragma once

#include "prediction/PredictionRun.h"
#include "core/Instances.h"

namespace koML {

// Predicts a data file with a regression model of target type R (float for "f32", double for
// "f64"): one line per row with the predicted value and its confidence score.
template <class R>
void predictRegression(tPredictorInput input);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(predictRegression)

} // namespace koML
