#pragma once

#include "core/FeatureProportion.h"
#include "core/ForestSettings.h"
#include "core/Json.h"
#include "core/MachineMemory.h"
#include "core/Numbers.h"
#include "core/TreeSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The refusals that classification and regression share (house rule: settings that cannot produce
// a sound run are refused before any work). Each ends the program with a message naming the member
// and its value, through koTerminal::refuse (so also when the learn drivers judge the settings in a
// trial before they read the data):
// - a proportion that is negative or NaN (returned as written otherwise);
// - a forest of no trees;
// - a number of trees whose forest cannot fit in `usable` bytes even with trees of `leastTreeBytes`;
// - proportions under which the rows a forest type takes its leaf weights from (its traits) are
//   none, or on average less than one of the training rows: a sampling proportion of 0 where the
//   trees grow on their sample, an out-of-bag share of 1 or more where they grow outside it, an
//   out-of-bag share of 0 where it refills their leaves. A proportion of 1 or more keeps every row.
// A feature proportion that selects no feature is no refusal: every tree is then one leaf.
double nonNegativeProportion(double written, const std::string& context, std::string_view name);
void refuseTreelessForest(std::uint64_t numberOfTrees);
void refuseForestBeyondMemory(std::uint64_t numberOfTrees, std::uint64_t leastTreeBytes, std::uint64_t usable);
// The forest proportions as written, before they become floats.
struct tWrittenForestProportions {
    double sampling = 0.0;
    double outOfBag = 0.0;
};
void refuseWeightlessLeaves(const std::string& forestType, const tWrittenForestProportions& written,
                            const tForestTraits& traits, std::optional<std::uint64_t> trainingRows);

// Classification and regression read the same members in the same order; each mode has its own
// messages and name tables, given by its Rules:
//   const json::Value& growerObject(const json::Value& learner)       "grower-settings"
//   const json::Value& section(const json::Value& grower, name)       "tree-settings", "forest-settings"
//   std::string typeName(const json::Value& section, bool tree)       "type"
//   std::uint64_t count(const json::Value& section, name, bool tree)  "max-depth", "desired-leaf-size",
//                                                                      "number-of-trees" (absent: 0)
//   tFeatureProportionSetting featureProportion(const json::Value& tree)
//   void treeSectionRead(const tGrowerSettings&)                      checks after "tree-settings"
//   double proportion(const json::Value& forest, name)                "sampling-proportion",
//                                                                      "oob-proportion" as written
//                                                                      (absent: 0), not negative
//   void forestSectionRead(const tGrowerSettings&)                    checks after "forest-settings"
//   void featuresCounted(std::uint64_t featureCount)                  refuses a problem without inputs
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
    const tWrittenForestProportions written{rules.proportion(forest, "sampling-proportion"),
                                            rules.proportion(forest, "oob-proportion")};
    settings.forest.samplingProportion = saturatedFloat(written.sampling);
    settings.forest.oobProportion = saturatedFloat(written.outOfBag);
    rules.forestSectionRead(settings);

    // The keywords divide by the feature count: evaluated only once there is a feature.
    rules.featuresCounted(problem.featureCount);
    settings.tree.featureProportion = proportion.evaluate(problem.featureCount);
    refuseTreelessForest(settings.forest.numberOfTrees);
    refuseForestBeyondMemory(settings.forest.numberOfTrees, rules.leastTreeBytes(), usableMemoryBytes());
    refuseWeightlessLeaves(settings.forestType, written, rules.traits(settings.forestType), problem.trainingRows);
    return settings;
}

} // namespace koML
