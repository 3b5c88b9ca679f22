#pragma once

#include "core/GrowerSettings.h"
#include "core/JsonFwd.h"
#include "regression/RegressionForestGrower.h"
#include "regression/Regressor.h"
#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <cstddef>
#include <memory>

namespace koML {

// Reads the "grower-settings" of a regression learner for a problem with F input features (and,
// when known, its training rows), once per run, before any work ("tree-settings": "type",
// "max-depth", "desired-leaf-size", "feature-proportion"; "forest-settings": "type",
// "number-of-trees", "sampling-proportion", "oob-proportion"). Absent numbers read as 0.
// "feature-proportion" is a number or one of "sqrt", "log", "log2", "golden" (computed from F).
// Ends the program, in this order, with:
//   "Unknown feature_proportion settings: " + text, or a negative feature proportion (below)
//   "Unknown tree grower settings: " + name          (a name no regression tree family registered)
//   a negative sampling or out-of-bag proportion
//   "Unknown forest grower settings: " + name        (likewise for the regression forests)
//   "The data set has no input features."            (F = 0)
//   no trees, more trees than fit in memory, a sampling or out-of-bag proportion that leaves a tree
//   no row (core/GrowerSettings.h)
// and with the checked-member message for a member of the wrong kind.
tGrowerSettings readRegressionLearner(const rapidjson::Value& learnerSettings, const tGrowerProblem& problem);

// The forest grower that the settings name, with the tree grower they name, over <R, N, V>.
template <class R, unsigned N, bool V>
std::unique_ptr<RegressionForestGrower<R>> makeRegressionForestGrower(const tGrowerSettings& settings);

// Learns a forest regressor with the grower settings on the view (the forest grower receives this
// very object). The model's feature table lists the view's input features in order.
template <class R, unsigned N, bool V>
std::unique_ptr<Regressor<R>> learnRegressor(const tGrowerSettings& settings, ValuedDataSet<R>& data);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(makeRegressionForestGrower)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(learnRegressor)

} // namespace koML
