#pragma once

#include "core/FeatureProportion.h"
#include "core/ForestSettings.h"
#include "core/Json.h"
#include "core/MachineMemory.h"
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

// The learning problem the settings are judged against: its input features and, when known, the
// rows of its training data (the most rows any tree of the run can draw from).
// A bare feature count stands for a problem whose rows are not known.
struct tGrowerProblem {
    tGrowerProblem(std::uint64_t featureCount, std::optional<std::uint64_t> trainingRows = std::nullopt)
        : featureCount(featureCount), trainingRows(trainingRows) {}

    std::uint64_t featureCount;
    std::optional<std::uint64_t> trainingRows;
};

// Where the messages about the settings point.
inline const std::string treeSettingsContext = "learner-settings/grower-settings/tree-settings";
inline const std::string forestSettingsContext = "learner-settings/grower-settings/forest-settings";

// The refusals that classification and regression share, made once the names are known (house
// rule: settings that cannot produce a sound run are refused before any work). Each ends the
// program with a message naming the member:
// - a feature proportion that selects no input feature at a node (ceil(F * proportion) < 1, as the
//   tree growers count them);
// - a number of trees whose forest cannot fit in `usable` bytes even with trees of `leastTreeBytes`;
// - a sampling proportion that draws no row for a tree, or on average less than one of the
//   training rows (a proportion of 1 or more keeps every row);
// - for a forest that grows its trees outside an out-of-bag share, a share of 1 or more, or one that
//   leaves each tree on average less than one row to grow on.
void refuseFeaturelessTrees(const tFeatureProportionSetting& written, float proportion, std::uint64_t featureCount);
void refuseForestBeyondMemory(std::uint64_t numberOfTrees, std::uint64_t leastTreeBytes, std::uint64_t usable);
void refuseRowlessTrees(const std::string& forestType, const tForestSettings& forest, const tForestTraits& traits,
                        std::optional<std::uint64_t> trainingRows);

// Classification and regression read the same members in the same order; each mode has its own
// messages and name tables, given by its Rules:
//   const json::Value& growerObject(const json::Value& learner)       "grower-settings"
//   const json::Value& section(const json::Value& grower, name)       "tree-settings", "forest-settings"
//   std::string typeName(const json::Value& section, bool tree)       "type"
//   std::uint64_t count(const json::Value& section, name, bool tree)  "max-depth", "desired-leaf-size",
//                                                                      "number-of-trees" (absent: 0)
//   tFeatureProportionSetting featureProportion(const json::Value& tree)
//   void treeSectionRead(const tGrowerSettings&)                      checks after "tree-settings"
//   float proportion(const json::Value& forest, name)                 "sampling-proportion",
//                                                                      "oob-proportion" (absent: 0)
//   void forestSectionRead(const tGrowerSettings&)                    checks after "forest-settings"
//   void featuresCounted(std::uint64_t featureCount)                  refuses a problem without inputs
//   void treesCounted(std::uint64_t numberOfTrees)                    refuses a forest without trees
//   tForestTraits traits(const std::string& forestType)               the forest type's traits
//   std::uint64_t leastTreeBytes()                                    the least memory of one tree
// Members are read in the order above with only their kind checked, so that a fault the reading
// order meets first (an unknown tree type, say) is reported before a value that cannot work, an
// absent member read as 0 included; the values are judged after the names.
template <class Rules>
tGrowerSettings readGrowerSettings(const json::Value& learner, const tGrowerProblem& problem, const Rules& rules) {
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
    settings.forest.numberOfTrees = rules.count(forest, "number-of-trees", false);
    settings.forest.samplingProportion = rules.proportion(forest, "sampling-proportion");
    settings.forest.oobProportion = rules.proportion(forest, "oob-proportion");
    rules.forestSectionRead(settings);

    // The keywords divide by the feature count: evaluated only once there is a feature.
    rules.featuresCounted(problem.featureCount);
    settings.tree.featureProportion = proportion.evaluate(problem.featureCount);
    refuseFeaturelessTrees(proportion, settings.tree.featureProportion, problem.featureCount);
    rules.treesCounted(settings.forest.numberOfTrees);
    refuseForestBeyondMemory(settings.forest.numberOfTrees, rules.leastTreeBytes(), usableMemoryBytes());
    refuseRowlessTrees(settings.forestType, settings.forest, rules.traits(settings.forestType), problem.trainingRows);
    return settings;
}

} // namespace koML
