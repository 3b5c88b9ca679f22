#include "learners/RequiredBounds.h"

#include "classifiers/ForestRegistry.h"
#include "core/Json.h"
#include "core/Terminal.h"
#include "growers/common/TreeGrowerRegistry.h"
#include "learners/LearnerSettings.h"

#include <optional>
#include <string>

namespace koML {

namespace {

// The text of the member "type" of `settings`' member `part`, when both are there and it is a text.
std::optional<std::string> typeName(const json::Value& settings, const char* part) {
    const json::Value* object = json::findMember(settings, part);
    const json::Value* type = object == nullptr ? nullptr : json::findMember(*object, "type");
    if (type == nullptr || !type->IsString()) return std::nullopt;
    return std::string(type->GetString(), type->GetStringLength());
}

// The tree type whose trees the settings grow: a registered tree type under a registered forest
// type that uses it.
std::optional<std::string> treeTypeInUse(const json::Value& learnerSettings) {
    const json::Value& grower = getGrowerSettings(learnerSettings);
    const std::optional<std::string> forest = typeName(grower, "forest-settings");
    const std::optional<std::string> tree = typeName(grower, "tree-settings");
    if (!forest || !tree || forestTraitsTable().find(*forest) == nullptr) return std::nullopt;
    if (treelessGrowerTable<bool, 16u, false>().find(*forest) != nullptr) return std::nullopt;
    if (treeGrowerTable<bool>().find(*tree) == nullptr) return std::nullopt;
    return tree;
}

// What of "min" and "max" an attribute whose split searches read its bounds lacks, or nothing.
std::optional<std::string> missingBounds(const Attribute& attribute) {
    if (attribute.isNominal() || !attribute.ordered) return std::nullopt;
    if (attribute.dataType != dataTypeF32 && attribute.dataType != dataTypeF64) return std::nullopt;
    const bool noMin = isEmptyValue(attribute.bounds().min);
    const bool noMax = isEmptyValue(attribute.bounds().max);
    if (noMin && noMax) return std::string("bounds");
    if (noMin) return std::string("\"min\"");
    if (noMax) return std::string("\"max\"");
    return std::nullopt;
}

} // namespace

void refuseAbsentBounds(const rapidjson::Value& learnerSettings, const tInputOutputFeatures& features) {
    const std::optional<std::string> treeType = treeTypeInUse(learnerSettings);
    if (!treeType) return;
    for (const Feature* input : features.inputs) {
        const Attribute& attribute = input->attributeData();
        const std::optional<std::string> missing = missingBounds(attribute);
        if (!missing) continue;
        koTerminal::exitProgram("Attribute \"" + koTerminal::escapeControl(attribute.name) + "\" has no " + *missing +
                                ": tree type \"" + koTerminal::escapeControl(*treeType) +
                                "\" needs its \"min\" and \"max\" in the metadata.");
    }
}

} // namespace koML
