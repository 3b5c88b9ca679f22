#pragma once

// The JSON form of one value tree, as a tree file of a value-forest model holds it:
//   leaf:  {"value": the label as an unsigned integer (bool labels 0 and 1)}
//   split: {"featureIndex", "threshold" (by the threshold's own data type; none for the empty value)
//           or "partition" (one boolean per entry of the stored set), "left", "right"}
// with no "weight". "left" is the first child (the attribute's test is false), "right" the second.
// Both directions walk the tree with an explicit stack, so any depth is safe.

#include "classifiers/ValueTree.h"
#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "store/common/TreeStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace koML {

// Emits the node with its whole subtree as one JSON object. Returns false when a threshold is NaN or
// infinite, which JSON cannot hold (the writer is then left unfinished). A node that is neither split
// nor leaf raises tModelStoreFailure.
template <class T>
bool writeValueNode(const tValueNode<T>& root, tTreeFileWriter& writer);

// The same object as compact JSON text, or nothing when a threshold is NaN or infinite.
template <class T>
std::optional<std::string> valueNodeToJsonText(const tValueNode<T>& root);

// What a value tree is read against: the model's feature table, its dimension (the number of label
// values), and the tree file's path for messages.
struct tValueTreeReading {
    const tFeatureTable& features;
    std::uint64_t dimension;
    const std::string& file;
};

// Rebuilds a tree from its JSON object. An object with "value" is a leaf, whatever else it holds:
// a JSON integer from 0 to below the dimension (checked as stored, before it becomes a T), whose
// label is that code. Any other object is a split whose head is read as
// readValueSplitHead says (store/common/TreeNodeJson.h) and whose "left" and "right" must be
// objects. A damaged tree ends the program with a message that names the file.
template <class T>
std::unique_ptr<tValueNode<T>> jsonToValueNode(const rapidjson::Value& root, const tValueTreeReading& reading);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(writeValueNode)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(valueNodeToJsonText)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(jsonToValueNode)

} // namespace koML
