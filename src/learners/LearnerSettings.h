#pragma once

#include "core/GrowerSettings.h"
#include "core/JsonFwd.h"

#include <cstdint>
#include <string>

namespace koML {

// How a problem whose labels are not bool is learnt ("reduction-strategy"): one multi-class
// forest, one two-class learner per class, or one per pair of classes.
enum class tReductionStrategy { none, oneVsRest, oneVsOne };

// The "learner-settings" of a classification run, read once and handed to learnClassifier.
struct tClassificationLearner {
    tReductionStrategy reduction = tReductionStrategy::none;
    tGrowerSettings grower;
};

// The "grower-settings" member of the learner settings (the first of that name), or a null value
// when there is none.
const rapidjson::Value& getGrowerSettings(const rapidjson::Value& learnerSettings);

// Reads the learner settings of a classification problem with F input features (and, when known,
// its training rows). Unless the labels are bool (binaryLabels: always learnt directly),
// "reduction-strategy" comes first: a missing or non-string member ends the program with a message
// naming it, any name but "none", "one-vs-rest" and "one-vs-one" with "Unknown reduction
// strategy: " + name. Then "grower-settings": "tree-settings" ("type", "max-depth",
// "desired-leaf-size", "feature-proportion") and "forest-settings" ("type", "number-of-trees",
// "sampling-proportion", "oob-proportion"), in this order; absent counts and forest proportions
// read as 0. F turns the keywords "sqrt", "log" and "log2" into sqrt(F) / F, ln(F) / F and
// log2(F) / F; "golden" is 0.618034. A feature proportion may be any non-negative JSON number. Ends
// the program, in this order, with "Unknown feature_proportion settings: " + text for another
// string, a message naming a member that is missing (the type names, "feature-proportion") or of
// the wrong kind, a negative or NaN proportion; then "Unknown tree grower settings: " + name (not
// looked at for a forest that grows its own kind of trees) and "Unknown forest grower settings: " +
// name; then the settings that cannot work (readGrowerSettings): no input feature, no feature
// selected at a node, no trees, more trees than fit in memory, no row for a tree.
tClassificationLearner readClassificationLearner(const rapidjson::Value& learnerSettings,
                                                 const tGrowerProblem& problem, bool binaryLabels);

// The "grower-settings" alone, read as above.
tGrowerSettings readClassificationGrowerSettings(const rapidjson::Value& learnerSettings,
                                                 const tGrowerProblem& problem);

} // namespace koML
