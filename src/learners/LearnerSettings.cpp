#include "learners/LearnerSettings.h"

#include "classifiers/ForestRegistry.h"
#include "trees/ClassificationTree.h"
#include "core/Json.h"
#include "core/Numbers.h"
#include "core/Terminal.h"
#include "growers/common/TreeGrowerRegistry.h"

#include <string_view>

namespace koML {

namespace {

const std::string learnerContext = "learner-settings";
const std::string growerContext = "learner-settings/grower-settings";
const std::string& treeContext = treeSettingsContext;
const std::string& forestContext = forestSettingsContext;

constexpr std::string_view proportionKind = "a number";
constexpr std::string_view featureProportionKind = "a number or one of \"sqrt\", \"log\", \"log2\", \"golden\"";

// Classification reads the counts and the forest proportions as 0 when they are absent, and looks
// the type names up once both sections are read: the tree type first (unless the forest grows its
// own kind of trees), then the forest type. Messages name the member.
struct tClassificationRules {
    const json::Value& growerObject(const json::Value& learner) const {
        return json::asObject(getGrowerSettings(learner), "grower-settings", learnerContext);
    }
    const json::Value& section(const json::Value& grower, std::string_view name) const {
        return json::objectMember(grower, name, growerContext);
    }
    std::string typeName(const json::Value& section, bool tree) const {
        return json::stringMember(section, "type", tree ? treeContext : forestContext);
    }
    std::uint64_t count(const json::Value& section, std::string_view name, bool tree) const {
        if (json::findMember(section, name) == nullptr) return 0;
        return json::uint64Member(section, name, tree ? treeContext : forestContext);
    }
    tFeatureProportionSetting featureProportion(const json::Value& tree) const {
        const json::Value* value = json::findMember(tree, "feature-proportion");
        if (value != nullptr && value->IsNumber())
            return {saturatedFloat(nonNegativeProportion(value->GetDouble(), treeContext, "feature-proportion")),
                    std::nullopt};
        if (value == nullptr || !value->IsString())
            json::memberError(treeContext, "feature-proportion", featureProportionKind);
        const std::string_view text(value->GetString(), value->GetStringLength());
        const std::optional<tProportionName> name = parseProportionName(text);
        if (!name) koTerminal::exitProgram("Unknown feature_proportion settings: " + koTerminal::escapeControl(text));
        return {0.0f, name};
    }
    void treeSectionRead(const tGrowerSettings&) const {}
    double proportion(const json::Value& forest, std::string_view name) const {
        const json::Value* value = json::findMember(forest, name);
        if (value == nullptr) return 0.0;
        if (!value->IsNumber()) json::memberError(forestContext, name, proportionKind);
        return nonNegativeProportion(value->GetDouble(), forestContext, name);
    }
    void forestSectionRead(const tGrowerSettings& settings) const {
        // The growers are built later, per label type; the names are the same in every table.
        if (treelessGrowerTable<bool, 16u, false>().find(settings.forestType) == nullptr &&
            treeGrowerTable<bool>().find(settings.treeType) == nullptr)
            koTerminal::exitProgram("Unknown tree grower settings: " + koTerminal::escapeControl(settings.treeType));
        if (forestTraitsTable().find(settings.forestType) == nullptr)
            koTerminal::exitProgram("Unknown forest grower settings: " +
                                    koTerminal::escapeControl(settings.forestType));
    }
    void featuresCounted(std::uint64_t featureCount) const {
        // Without input features no tree can split and the keywords would divide by zero.
        if (featureCount == 0) koTerminal::refuse("The learning problem has no input features.");
    }
    tForestTraits traits(const std::string& forestType) const { return *forestTraitsTable().find(forestType); }
    // A tree is at least its record in the forest and a leaf.
    std::uint64_t leastTreeBytes() const { return sizeof(tWeightedClassificationTree) + sizeof(tClassificationNode); }
};

tReductionStrategy readReductionStrategy(const json::Value& learnerSettings) {
    const std::string strategy = json::stringMember(learnerSettings, "reduction-strategy", learnerContext);
    if (strategy == "none") return tReductionStrategy::none;
    if (strategy == "one-vs-rest") return tReductionStrategy::oneVsRest;
    if (strategy == "one-vs-one") return tReductionStrategy::oneVsOne;
    koTerminal::exitProgram("Unknown reduction strategy: " + koTerminal::escapeControl(strategy));
}

} // namespace

const json::Value& getGrowerSettings(const json::Value& learnerSettings) {
    static const json::Value null;
    const json::Value* value = json::findMember(learnerSettings, "grower-settings");
    return value == nullptr ? null : *value;
}

tGrowerSettings readClassificationGrowerSettings(const json::Value& learnerSettings, const tGrowerProblem& problem) {
    return readGrowerSettings(learnerSettings, problem, tClassificationRules{});
}

tClassificationLearner readClassificationLearner(const json::Value& learnerSettings, const tGrowerProblem& problem,
                                                 bool binaryLabels) {
    tClassificationLearner learner;
    // A two-class problem is always learnt directly, whatever the strategy says.
    if (!binaryLabels) learner.reduction = readReductionStrategy(learnerSettings);
    learner.grower = readClassificationGrowerSettings(learnerSettings, problem);
    return learner;
}

} // namespace koML
