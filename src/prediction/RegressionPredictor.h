#pragma once

#include "prediction/PredictionRun.h"

namespace koML {

// Predicts a data file with a regression model of target type R (float for "f32", double for
// "f64"): one line per row with the predicted value and its confidence score.
template <class R>
void predictRegression(tPredictorInput input);

extern template void predictRegression<float>(tPredictorInput);
extern template void predictRegression<double>(tPredictorInput);

} // namespace koML
