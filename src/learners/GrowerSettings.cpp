/*
 * Reads and checks the "grower-settings" JSON of a learner into a tGrowerSettings, taking the tree
 * section first and then the forest section. Each faulty member is reported through
 * json::memberError or koTerminal::exitProgram, under a context path that names its section.
 * Proportions pass through checkedProportion, which refuses negative and NaN values before
 * narrowing them to float. The feature proportion is read either as a number or as a keyword name.
 * A keyword becomes a number only after the feature count has been checked, so every member fault
 * is reported before the no-feature fault.
 */
#include "learners/GrowerSettings.h"

#include "core/FeatureProportion.h"
#include "core/Json.h"
#include "core/Numbers.h"
#include "core/Terminal.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace koML {

namespace {

// Context paths put in front of member messages; each one names the section the member sits in.
const std::string learnerContext = "learner-settings";
const std::string growerContext = "learner-settings/grower-settings";
const std::string treeContext = "learner-settings/grower-settings/tree-settings";
const std::string forestContext = "learner-settings/grower-settings/forest-settings";

// Kinds printed in messages; the feature proportion also accepts the four keyword names.
constexpr std::string_view proportionKind = "a non-negative number";
constexpr std::string_view featureProportionKind =
    "a non-negative number or one of \"sqrt\", \"log\", \"log2\", \"golden\"";

// A proportion must not be negative or NaN: no grower can sample or search a negative share.
float checkedProportion(double value, const std::string& context, std::string_view name, std::string_view kind) {
    if (std::isnan(value) || value < 0.0) json::memberError(context, name, kind);
    return saturatedFloat(value);
}

float requiredProportion(const rapidjson::Value& object, std::string_view name, const std::string& context) {
    const rapidjson::Value* value = json::findMember(object, name);
    // A missing member and a non-number member get the same message, and both are reported before
    // the value is read.
    if (value == nullptr || !value->IsNumber()) json::memberError(context, name, proportionKind);
    return checkedProportion(value->GetDouble(), context, name, proportionKind);
}

float optionalProportion(const rapidjson::Value& object, std::string_view name, const std::string& context) {
    const rapidjson::Value* value = json::findMember(object, name);
    // An absent optional proportion reads as 0; a present one must pass the same checks as a
    // required one.
    if (value == nullptr) return 0.0f;
    if (!value->IsNumber()) json::memberError(context, name, proportionKind);
    return checkedProportion(value->GetDouble(), context, name, proportionKind);
}

// "feature-proportion": a number (taken as it is) or a name (evaluated once F is known).
struct tFeatureProportion {
    float number = 0.0f;
    std::optional<tProportionName> name;
};

tFeatureProportion readFeatureProportion(const rapidjson::Value& tree) {
    const rapidjson::Value* value = json::findMember(tree, "feature-proportion");
    if (value != nullptr && value->IsNumber())
        return {checkedProportion(value->GetDouble(), treeContext, "feature-proportion", featureProportionKind),
                std::nullopt};
    // An absent member, or one that is neither a number nor a string, is reported with the kind
    // that lists the keywords.
    if (value == nullptr || !value->IsString()) json::memberError(treeContext, "feature-proportion", featureProportionKind);
    const std::string_view text(value->GetString(), value->GetStringLength());
    const std::optional<tProportionName> name = parseProportionName(text);
    if (!name) koTerminal::exitProgram("Unknown feature_proportion settings: " + koTerminal::escapeControl(text));
    return {0.0f, name};
}

float evaluateFeatureProportion(const tFeatureProportion& proportion, std::uint64_t featureCount) {
    return proportion.name ? proportionOf(*proportion.name, featureCount) : proportion.number;
}

std::uint64_t readNumberOfTrees(const rapidjson::Value& forest) {
    const rapidjson::Value* value = json::findMember(forest, "number-of-trees");
    // IsUint64 rejects negative and fractional numbers, and zero is rejected separately, so 1 is
    // the smallest forest size accepted.
    if (value == nullptr || !value->IsUint64() || value->GetUint64() == 0)
        json::memberError(forestContext, "number-of-trees", "a positive integer");
    return value->GetUint64();
}

} // namespace

const rapidjson::Value& getGrowerSettings(const rapidjson::Value& learnerSettings) {
    // Static, so the returned reference stays valid after the call when the member is absent.
    static const rapidjson::Value null;
    const rapidjson::Value* value = json::findMember(learnerSettings, "grower-settings");
    return value == nullptr ? null : *value;
}

tGrowerSettings readGrowerSettings(const rapidjson::Value& growerSettings, std::uint64_t featureCount) {
    const rapidjson::Value& grower = json::asObject(growerSettings, "grower-settings", learnerContext);
    const rapidjson::Value& tree = json::objectMember(grower, "tree-settings", growerContext);

    tGrowerSettings settings;
    settings.treeType = json::stringMember(tree, "type", treeContext);
    settings.tree.maxDepth = json::uint64Member(tree, "max-depth", treeContext);
    settings.tree.desiredLeafSize = json::uint64Member(tree, "desired-leaf-size", treeContext);
    // Only parsed here; a keyword waits for the feature check below.
    const tFeatureProportion proportion = readFeatureProportion(tree);

    const rapidjson::Value& forest = json::objectMember(grower, "forest-settings", growerContext);
    settings.forestType = json::stringMember(forest, "type", forestContext);
    settings.forest.numberOfTrees = readNumberOfTrees(forest);
    settings.forest.samplingProportion = requiredProportion(forest, "sampling-proportion", forestContext);
    settings.forest.oobProportion = optionalProportion(forest, "oob-proportion", forestContext);

    // Without input features no tree can split and the keywords would divide by zero.
    if (featureCount == 0) koTerminal::exitProgram("The learning problem has no input features.");
    // With F = 16 and "sqrt", the header's rule gives sqrt(16) / 16 = 0.25; a plain number passes
    // through unchanged.
    settings.tree.featureProportion = evaluateFeatureProportion(proportion, featureCount);
    return settings;
}

} // namespace koML
