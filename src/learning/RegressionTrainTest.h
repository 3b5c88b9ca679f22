#pragma once

#include "core/LearningInputs.h"
#include "core/LearningResult.h"
#include "core/Instances.h"

namespace koML {

// Learns a regressor on every training row, measures its errors on every testing row, prints the
// figures when verbose and returns them. R is the output column's value type (float for "f32",
// double for "f64"). Settings that cannot give a sound run are refused before any learning.
template <class R>
tLearningResult trainTestRegression(const tTrainTestInput& input, bool verbose);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(trainTestRegression)

} // namespace koML
