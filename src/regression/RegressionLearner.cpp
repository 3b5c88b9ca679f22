/*
 * Reads the regression learner settings through the shared grower-settings reader, giving it rules
 * that suit regression, then turns the settings it read into a forest grower and a trained forest
 * regressor. tRegressionRules is passed by value to readGrowerSettings, which calls its members
 * for each section, name and number it reads. makeRegressionForestGrower looks both type names up
 * in the registry tables for the chosen <R, N, V>. learnRegressor runs that grower on the view and
 * wraps the trees with the view's feature table.
 */
#include "regression/RegressionLearner.h"

#include "core/FeatureTable.h"
#include "core/Json.h"
#include "core/Numbers.h"
#include "core/Terminal.h"
#include "regression/RegressionRegistry.h"
#include "core/Instances.h"

#include <optional>

namespace koML {

namespace {

// Member errors name the object they were looked for in.
const std::string learnerName = "learner settings";
// Used as the context of member errors raised while reading inside the tree and forest sections.
const std::string growerSettingsName = "learner settings \"grower-settings\"";

// Regression reads absent numbers as 0 and checks the type names against the regression tables as
// soon as each section is read.
struct tRegressionRules {
    const json::Value& growerObject(const json::Value& learner) const {
        return json::objectMember(learner, "grower-settings", learnerName);
    }
    const json::Value& section(const json::Value& grower, std::string_view name) const {
        return json::objectMember(grower, name, growerSettingsName);
    }
    // The bool argument is not used here; the name is always read with json::stringMember.
    std::string typeName(const json::Value& section, bool) const {
        return json::stringMember(section, "type", growerSettingsName);
    }
    // An absent member gives 0 without any check; a present one goes through json::uint64Member.
    // The bool argument is not used.
    std::uint64_t count(const json::Value& section, std::string_view name, bool) const {
        if (json::findMember(section, name) == nullptr) return 0;
        return json::uint64Member(section, name, growerSettingsName);
    }
    tFeatureProportionSetting featureProportion(const json::Value& tree) const {
        // Taken with json::member, which does not check the kind, because the value may be either
        // a number or a string; each kind is tested below.
        const json::Value& value = json::member(tree, "feature-proportion", growerSettingsName);
        if (value.IsNumber()) // 1 and 1.0 alike
            return {saturatedFloat(nonNegativeProportion(value.GetDouble(), treeSettingsContext, "feature-proportion")),
                    std::nullopt};
        if (!value.IsString())
            json::memberError(growerSettingsName, "feature-proportion", "a number or a proportion name");
        const std::string name = value.GetString();
        // A recognised name yields a proportion of 0 and keeps the name, so the actual share is
        // worked out later from the feature count.
        if (const std::optional<tProportionName> named = parseProportionName(name)) return {0.0f, named};
        // The echoed name passes through escapeControl, so control characters from the settings
        // are escaped before they are printed.
        koTerminal::exitProgram("Unknown feature_proportion settings: " + koTerminal::escapeControl(name));
    }
    void treeSectionRead(const tGrowerSettings& settings) const {
        // Only the float table is searched: registerRegressionTreeGrowerFamily adds each name to
        // the float and double tables together, so a name found in one is in both.
        if (regressionTreeGrowerTable<float>().find(settings.treeType) == nullptr)
            koTerminal::exitProgram("Unknown tree grower settings: " + koTerminal::escapeControl(settings.treeType));
    }
    double proportion(const json::Value& forest, std::string_view name) const {
        // An absent proportion reads as 0.0 without the sign check; a present one must be a number
        // that nonNegativeProportion accepts.
        if (json::findMember(forest, name) == nullptr) return 0.0;
        return nonNegativeProportion(json::numberMember(forest, name, growerSettingsName), forestSettingsContext, name);
    }
    void forestSectionRead(const tGrowerSettings& settings) const {
        // One traits table serves every target type, so this single lookup covers float and double
        // alike.
        if (regressionForestTraitsTable().find(settings.forestType) == nullptr)
            koTerminal::exitProgram("Unknown forest grower settings: " +
                                    koTerminal::escapeControl(settings.forestType));
    }
    void featuresCounted(std::uint64_t featureCount) const {
        if (featureCount == 0) koTerminal::refuse("The data set has no input features.");
    }
    tForestTraits traits(const std::string& forestType) const {
        // The lookup is dereferenced without a check, so the name must be registered, as one
        // accepted by forestSectionRead is.
        return *regressionForestTraitsTable().find(forestType);
    }
    // A tree is at least its record in the forest and a leaf.
    std::uint64_t leastTreeBytes() const {
        // Sized from the float instances, whatever target type the run uses.
        return sizeof(tWeightedRegressionTree<float>) + sizeof(tRegressionNode<float>);
    }
};

} // namespace

tGrowerSettings readRegressionLearner(const json::Value& learnerSettings, const tGrowerProblem& problem) {
    return readGrowerSettings(learnerSettings, problem, tRegressionRules{});
}

template <class R, unsigned N, bool V>
std::unique_ptr<RegressionForestGrower<R>> makeRegressionForestGrower(const tGrowerSettings& settings) {
    const tRegressionTreeGrowerMaker<R>* tree = regressionTreeGrowerTable<R>().find(settings.treeType);
    const tRegressionForestGrowerMaker<R>* forest = regressionForestGrowerTable<R, N, V>().find(settings.forestType);
    // Settings come from readRegressionLearner, which has checked both names.
    if (tree == nullptr || forest == nullptr)
        koTerminal::exitProgram("Unknown forest grower settings: " + koTerminal::escapeControl(settings.forestType));
    // The tree grower made from the tree settings is moved into the forest grower, which owns it
    // from then on.
    return (*forest)(settings.forest, (*tree)(settings.tree));
}

template <class R, unsigned N, bool V>
std::unique_ptr<Regressor<R>> learnRegressor(const tGrowerSettings& settings, ValuedDataSet<R>& data) {
    std::unique_ptr<RegressionForestGrower<R>> grower = makeRegressionForestGrower<R, N, V>(settings);
    std::vector<tWeightedRegressionTree<R>> trees = grower->getRegressionForest(data);
    std::unique_ptr<Regressor<R>> regressor =
        std::make_unique<ForestRegressor<R>>(makeFeatureTable(*data.features), std::move(trees));
    // The grower and its tree grower are destroyed before returning; the trees already belong to
    // the regressor through the move above.
    grower.reset();
    return regressor;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(makeRegressionForestGrower)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(learnRegressor)

} // namespace koML
