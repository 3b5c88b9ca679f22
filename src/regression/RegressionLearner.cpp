#include "regression/RegressionLearner.h"

#include "core/FeatureProportion.h"
#include "core/FeatureTable.h"
#include "core/Json.h"
#include "core/Numbers.h"
#include "core/Terminal.h"
#include "regression/RdGreedyReg1D.h"
#include "regression/SimpleOOBRegForest.h"
#include "regression/SimpleRegForest.h"

#include <optional>

namespace koML {

namespace {

// Member errors name the object they were looked for in.
const std::string growerSettingsName = "learner settings \"grower-settings\"";

// A non-negative JSON integer, or 0 when the member is absent.
std::uint64_t countOrZero(const json::Value& object, std::string_view name) {
    if (json::findMember(object, name) == nullptr) return 0;
    return json::uint64Member(object, name, growerSettingsName);
}

// A JSON number as a float, or 0 when the member is absent; negative or NaN proportions are refused.
float proportionOrZero(const json::Value& object, std::string_view name) {
    if (json::findMember(object, name) == nullptr) return 0.0f;
    const float value = saturatedFloat(json::numberMember(object, name, growerSettingsName));
    if (!(value >= 0.0f))
        koTerminal::exitProgram("Proportions in the grower settings must not be negative: " + std::string(name));
    return value;
}

float featureProportion(const json::Value& treeSettings, std::size_t featureCount) {
    const json::Value& value = json::member(treeSettings, "feature-proportion", growerSettingsName);
    if (value.IsNumber()) { // 1 and 1.0 alike
        const float proportion = saturatedFloat(value.GetDouble());
        if (!(proportion >= 0.0f))
            koTerminal::exitProgram("Proportions in the grower settings must not be negative: feature-proportion");
        return proportion;
    }
    if (!value.IsString()) json::memberError(growerSettingsName, "feature-proportion", "a number or a proportion name");
    const std::string name = value.GetString();
    if (const std::optional<tProportionName> named = parseProportionName(name))
        return proportionOf(*named, static_cast<std::uint64_t>(featureCount));
    koTerminal::exitProgram("Unknown feature_proportion settings: " + koTerminal::escapeControl(name));
}

} // namespace

tRegressionGrowerSettings readRegressionGrowerSettings(const json::Value& growerSettings, std::size_t featureCount) {
    tRegressionGrowerSettings result;
    const json::Value& tree = json::objectMember(growerSettings, "tree-settings", growerSettingsName);
    result.treeType = json::stringMember(tree, "type", growerSettingsName);
    result.tree.maxDepth = countOrZero(tree, "max-depth");
    result.tree.desiredLeafSize = countOrZero(tree, "desired-leaf-size");
    result.tree.featureProportion = featureProportion(tree, featureCount);
    if (result.treeType != "RdGreedyReg1D")
        koTerminal::exitProgram("Unknown tree grower settings: " + koTerminal::escapeControl(result.treeType));

    const json::Value& forest = json::objectMember(growerSettings, "forest-settings", growerSettingsName);
    result.forestType = json::stringMember(forest, "type", growerSettingsName);
    result.forest.numberOfTrees = countOrZero(forest, "number-of-trees");
    result.forest.samplingProportion = proportionOrZero(forest, "sampling-proportion");
    result.forest.oobProportion = proportionOrZero(forest, "oob-proportion");
    if (result.forestType != "SimpleRegForest" && result.forestType != "SimpleOOBRegForest")
        koTerminal::exitProgram("Unknown forest grower settings: " + koTerminal::escapeControl(result.forestType));
    // A forest without trees has nothing to predict with.
    if (result.forest.numberOfTrees == 0) koTerminal::exitProgram("The number of trees must be at least 1.");
    return result;
}

void checkRegressionLearnerSettings(const json::Value& learnerSettings, std::size_t featureCount) {
    readRegressionGrowerSettings(json::objectMember(learnerSettings, "grower-settings", "learner settings"),
                                 featureCount);
    if (featureCount == 0) koTerminal::exitProgram("The data set has no input features.");
}

template <class R, unsigned N, bool V>
std::unique_ptr<RegressionForestGrower<R>> makeRegressionForestGrower(const json::Value& growerSettings,
                                                                      std::size_t featureCount) {
    const tRegressionGrowerSettings settings = readRegressionGrowerSettings(growerSettings, featureCount);
    auto treeGrower = std::make_unique<RdGreedyReg1D<R>>(settings.tree);
    if (settings.forestType == "SimpleRegForest")
        return std::make_unique<SimpleRegForest<R, N, V>>(settings.forest, std::move(treeGrower));
    return std::make_unique<SimpleOOBRegForest<R, N, V>>(settings.forest, std::move(treeGrower));
}

template <class R, unsigned N, bool V>
std::unique_ptr<Regressor<R>> learnRegressor(const json::Value& learnerSettings, ValuedDataSet<R>& data) {
    const std::size_t featureCount = data.features->inputs.size();
    checkRegressionLearnerSettings(learnerSettings, featureCount);
    std::unique_ptr<RegressionForestGrower<R>> grower = makeRegressionForestGrower<R, N, V>(
        json::objectMember(learnerSettings, "grower-settings", "learner settings"), featureCount);
    std::vector<tWeightedRegressionTree<R>> trees = grower->getRegressionForest(data);
    std::unique_ptr<Regressor<R>> regressor =
        std::make_unique<ForestRegressor<R>>(makeFeatureTable(*data.features), std::move(trees));
    grower.reset();
    return regressor;
}

#define TOVAN_REGRESSION_LEARNER_INSTANCES(R, N, V)                                                                 \
    template std::unique_ptr<RegressionForestGrower<R>> makeRegressionForestGrower<R, N, V>(const json::Value&,    \
                                                                                            std::size_t);          \
    template std::unique_ptr<Regressor<R>> learnRegressor<R, N, V>(const json::Value&, ValuedDataSet<R>&);
TOVAN_REGRESSION_LEARNER_INSTANCES(float, 1u, false)
TOVAN_REGRESSION_LEARNER_INSTANCES(float, 16u, false)
TOVAN_REGRESSION_LEARNER_INSTANCES(float, 16u, true)
TOVAN_REGRESSION_LEARNER_INSTANCES(double, 1u, false)
TOVAN_REGRESSION_LEARNER_INSTANCES(double, 16u, false)
TOVAN_REGRESSION_LEARNER_INSTANCES(double, 16u, true)
#undef TOVAN_REGRESSION_LEARNER_INSTANCES

} // namespace koML
