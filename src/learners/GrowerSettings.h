#pragma once

#include "core/ForestSettings.h"
#include "core/JsonFwd.h"
#include "core/TreeSettings.h"

#include <cstdint>
#include <string>

namespace koML {

// The "grower-settings" of a learner, read and checked: the tree and forest type names exactly as
// written, and the two settings records.
struct tGrowerSettings {
    std::string treeType;
    tTreeSettings tree;
    std::string forestType;
    tForestSettings forest;
};

// The "grower-settings" member of the learner settings (the first of that name), or a null value
// when there is none.
const rapidjson::Value& getGrowerSettings(const rapidjson::Value& learnerSettings);

// Reads "tree-settings" ("type", "max-depth", "desired-leaf-size", "feature-proportion") and then
// "forest-settings" ("type", "number-of-trees", "sampling-proportion", "oob-proportion"), in this
// order, so that the first fault found is the one reported. featureCount (the number of input
// features, F) turns the keywords "sqrt", "log" and "log2" into sqrt(F) / F, ln(F) / F and
// log2(F) / F; "golden" is 0.618034. A feature proportion may be any non-negative JSON number.
// Ends the program with "Unknown feature_proportion settings: " + text for another string, and
// with a message naming the member when a member is missing or of the wrong kind, when there are
// no trees, when a proportion is negative or NaN, or when there is no input feature.
tGrowerSettings readGrowerSettings(const rapidjson::Value& growerSettings, std::uint64_t featureCount);

} // namespace koML
