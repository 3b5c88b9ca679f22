#pragma once

// The JSON form of one compact classification tree, as a tree file holds it:
//   leaf:  {"aggregate": [class weight 0, class weight 1, ...]}
//   split: {"weight", "featureIndex", "threshold" (by the threshold's own data type; none for the
//           empty value) or "partition" (one boolean per value code), "left", "right"}
// "left" is the first child (the attribute's test is false), "right" the second. Floats are
// widened to double. Both directions walk the tree with an explicit stack, so any depth is safe.

#include "trees/ClassificationTree.h"
#include "trees/CompiledForest.h"
#include "core/FeatureTable.h"
#include "store/common/TreeStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace koML {

// Emits the node with its whole subtree as one JSON object. Returns false when a weight, class
// weight or threshold is NaN or infinite, which JSON cannot hold (the writer is then left
// unfinished). A node that is neither split nor leaf raises tModelStoreFailure.
bool writeClassificationNode(const tClassificationNode& root, tTreeFileWriter& writer);

// The same object as compact JSON text, or nothing when a number is NaN or infinite.
std::optional<std::string> classificationNodeToJsonText(const tClassificationNode& root);

// What a tree is read against: the model's feature table, its number of classes, and the tree
// file's path for messages.
struct tClassificationTreeReading {
    const tFeatureTable& features;
    std::uint64_t classCount;
    const std::string& file;
};

// Rebuilds a tree from its JSON object. An object with "aggregate" is a leaf; any other object a
// split. A split on a numerical attribute reads "threshold" as a value of the attribute's data type
// (none for "void"); one on a nominal attribute, whose test takes value sets only, reads
// "partition" into a value set of the attribute's number of values, codes without an element
// staying in the set. Everything is
// checked, and a damaged tree ends the program with a message that names the file: member kinds
// (the messages of core/Json.h), "featureIndex" below the number of features, a threshold within
// its data type, "partition" no longer than the attribute's values, and leaves with exactly
// `classCount` class weights.
std::unique_ptr<tClassificationNode> jsonToClassificationNode(const rapidjson::Value& root,
                                                              const tClassificationTreeReading& reading);

// The same tree read straight into its compiled form, with the same checks in the same order and
// the same messages; no pointer tree is made.
tCompiledTree jsonToCompiledTree(const rapidjson::Value& root, const tClassificationTreeReading& reading, float weight);

} // namespace koML
