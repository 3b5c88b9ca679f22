#pragma once

#include "core/ForestSettings.h"
#include "core/JsonFwd.h"
#include "core/TreeSettings.h"
#include "regression/RegressionForestGrower.h"
#include "regression/Regressor.h"
#include "regression/ValuedDataSet.h"

#include <cstddef>
#include <memory>
#include <string>

namespace koML {

// The "grower-settings" of a regression learner, read and checked.
struct tRegressionGrowerSettings {
    std::string treeType;
    tTreeSettings tree;
    std::string forestType;
    tForestSettings forest;
};

// Reads "grower-settings" ("tree-settings": "type", "max-depth", "desired-leaf-size",
// "feature-proportion"; "forest-settings": "type", "number-of-trees", "sampling-proportion",
// "oob-proportion"). Absent numbers read as 0. "feature-proportion" is a number or one of "sqrt",
// "log", "log2", "golden" (computed from F, the number of input features). Ends the
// program, in this order, with:
//   "Unknown feature_proportion settings: " + text
//   "Unknown tree grower settings: " + name          (anything but "RdGreedyReg1D")
//   "Unknown forest grower settings: " + name        (anything but the two regression forests)
//   "The number of trees must be at least 1."
//   "Proportions in the grower settings must not be negative: " + member name
// and with the checked-member message for a member of the wrong kind.
tRegressionGrowerSettings readRegressionGrowerSettings(const rapidjson::Value& growerSettings, std::size_t featureCount);

// The forest grower that the settings name ("SimpleRegForest" or "SimpleOOBRegForest") with its
// "RdGreedyReg1D" tree grower, over <R, N, V>.
template <class R, unsigned N, bool V>
std::unique_ptr<RegressionForestGrower<R>> makeRegressionForestGrower(const rapidjson::Value& growerSettings,
                                                                      std::size_t featureCount);

// Checks a learner's settings for a regression run on a problem with `featureCount` inputs before
// any work: the checks of readRegressionGrowerSettings, and "The data set has no input features."
// when there are none.
void checkRegressionLearnerSettings(const rapidjson::Value& learnerSettings, std::size_t featureCount);

// Learns a forest regressor from the learner settings ("grower-settings") on the view (the forest
// grower receives this very object). The model's feature table lists the view's input features in
// order. Ends the program as checkRegressionLearnerSettings does.
template <class R, unsigned N, bool V>
std::unique_ptr<Regressor<R>> learnRegressor(const rapidjson::Value& learnerSettings, ValuedDataSet<R>& data);

#define TOVAN_REGRESSION_LEARNER_EXTERN(R, N, V)                                                               \
    extern template std::unique_ptr<RegressionForestGrower<R>> makeRegressionForestGrower<R, N, V>(            \
        const rapidjson::Value&, std::size_t);                                                                 \
    extern template std::unique_ptr<Regressor<R>> learnRegressor<R, N, V>(const rapidjson::Value&, ValuedDataSet<R>&);
TOVAN_REGRESSION_LEARNER_EXTERN(float, 1u, false)
TOVAN_REGRESSION_LEARNER_EXTERN(float, 16u, false)
TOVAN_REGRESSION_LEARNER_EXTERN(float, 16u, true)
TOVAN_REGRESSION_LEARNER_EXTERN(double, 1u, false)
TOVAN_REGRESSION_LEARNER_EXTERN(double, 16u, false)
TOVAN_REGRESSION_LEARNER_EXTERN(double, 16u, true)
#undef TOVAN_REGRESSION_LEARNER_EXTERN

} // namespace koML
