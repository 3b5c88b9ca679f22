#pragma once

#include "core/FeatureProportion.h"
#include "core/ForestSettings.h"
#include "core/Json.h"
#include "core/TreeSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace koML {

// The "grower-settings" of a learner, read and checked once per run and handed down to the
// factories: the tree and forest type names exactly as written, and the two settings records.
struct tGrowerSettings {
    std::string treeType;
    tTreeSettings tree;
    std::string forestType;
    tForestSettings forest;
};

// "feature-proportion" as written: a number, taken as it is, or a name, evaluated once the number
// of input features is known.
struct tFeatureProportionSetting {
    float number = 0.0f;
    std::optional<tProportionName> name;

    float evaluate(std::uint64_t featureCount) const {
        return name ? proportionOf(*name, featureCount) : number;
    }
};

// Classification and regression read the same members in the same order; each mode has its own
// defaults and messages, given by its Rules:
//   const json::Value& growerObject(const json::Value& learner)       "grower-settings"
//   const json::Value& section(const json::Value& grower, name)       "tree-settings", "forest-settings"
//   std::string typeName(const json::Value& section, bool tree)       "type"
//   std::uint64_t count(const json::Value& section, name, bool tree)  "max-depth", "desired-leaf-size"
//   tFeatureProportionSetting featureProportion(const json::Value& tree)
//   void treeSectionRead(const tGrowerSettings&)                      checks after "tree-settings"
//   std::uint64_t numberOfTrees(const json::Value& forest)
//   float proportion(const json::Value& forest, name, bool required)  "sampling-proportion" (required
//                                                                      where the mode asks), "oob-proportion"
//   void forestSectionRead(const tGrowerSettings&)                    checks after "forest-settings"
//   void featuresCounted(std::uint64_t featureCount)                  refuses a problem without inputs
// Every check ends the program with the mode's message, so the first fault in reading order is the
// one reported.
template <class Rules>
tGrowerSettings readGrowerSettings(const json::Value& learner, std::uint64_t featureCount, const Rules& rules) {
    const json::Value& grower = rules.growerObject(learner);
    tGrowerSettings settings;

    const json::Value& tree = rules.section(grower, "tree-settings");
    settings.treeType = rules.typeName(tree, true);
    settings.tree.maxDepth = rules.count(tree, "max-depth", true);
    settings.tree.desiredLeafSize = rules.count(tree, "desired-leaf-size", true);
    const tFeatureProportionSetting proportion = rules.featureProportion(tree);
    rules.treeSectionRead(settings);

    const json::Value& forest = rules.section(grower, "forest-settings");
    settings.forestType = rules.typeName(forest, false);
    settings.forest.numberOfTrees = rules.numberOfTrees(forest);
    settings.forest.samplingProportion = rules.proportion(forest, "sampling-proportion", true);
    settings.forest.oobProportion = rules.proportion(forest, "oob-proportion", false);
    rules.forestSectionRead(settings);

    // The keywords divide by the feature count: evaluated only once there is a feature.
    rules.featuresCounted(featureCount);
    settings.tree.featureProportion = proportion.evaluate(featureCount);
    return settings;
}

} // namespace koML
