#pragma once

#include "core/GrowerSettings.h"
#include "core/LearningInputs.h"
#include "core/LearningResult.h"
#include "regression/Regressor.h"
#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>

namespace koML {

// Repeats a k-fold cross-validation "number-of-runs" times, each run on a fresh shuffle of the rows:
// every fold learns a regressor on the rows outside its hold-out partition and measures its errors
// on the hold-out rows. Prints each fold's figures and the averages with their 1.96 half-widths when
// verbose, and returns the averages. Settings that cannot give a sound run (no run, fewer than two
// partitions, more partitions than rows, unsound learner settings) are refused before any learning.
template <class R>
tLearningResult crossValidateRegression(const tCrossValidationInput& input, bool verbose);

// The learning of one fold (run and partition counted from 0): verbose, a header line and the
// learning timed as "growing regressor".
template <class R>
std::unique_ptr<Regressor<R>> crossValidationRunRegression(bool verbose, std::uint64_t run, std::uint64_t partition,
                                                           const tGrowerSettings& settings,
                                                           ValuedDataSet<R>& training);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(crossValidateRegression)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(crossValidationRunRegression)

} // namespace koML
