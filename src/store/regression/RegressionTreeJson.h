#pragma once

// The JSON form of one regression tree, as a tree file holds it:
//   leaf:  {"predictedValue": {"value", "confidenceScore"}}
//   split: {"weight", "featureIndex", "threshold" or "partition", "left", "right"}
// Splits share the node objects of every tree file (store/common/TreeNodeJson.h). The
// leaf's value and confidence score are widened to double when written and narrowed back to float
// when read, for "f64" models too: a learnt leaf's value is a mean kept in float, so a saved tree
// predicts exactly what it did before. Both directions walk the tree with an explicit stack, so
// any depth is safe.

#include "trees/CompiledForest.h"
#include "core/FeatureTable.h"
#include "regression/RegressionTree.h"
#include "store/common/TreeStore.h"
#include "core/Instances.h"

#include <memory>
#include <optional>
#include <string>

namespace koML {

// Emits the node with its whole subtree as one JSON object. Returns false when a number is NaN or
// infinite, which JSON cannot hold (the writer is then left unfinished). A node that is neither
// split nor leaf, or a split without a child, raises tModelStoreFailure.
template <class R>
bool writeRegressionNode(const tRegressionNode<R>& root, tTreeFileWriter& writer);

// The same object as compact JSON text, or nothing when a number is NaN or infinite.
template <class R>
std::optional<std::string> regressionNodeToJson(const tRegressionNode<R>& root);

// What a tree is read against: the model's feature table and the tree file's path for messages.
struct tRegressionTreeReading {
    const tFeatureTable& features;
    const std::string& file;
};

// Rebuilds a tree from its JSON object. An object with "predictedValue" is a leaf, whose
// "predictedValue" must be an object; its numbers "value" and "confidenceScore", both within the
// float range, read as 0 when absent. Any other object is a
// split, whose head is read by readRegressionSplitHead (store/common/TreeNodeJson.h: absent
// members have a reading there too) and whose "left" and "right" must be objects. A damaged tree
// ends the program with a message that names the file.
template <class R>
std::unique_ptr<tRegressionNode<R>> jsonToRegressionNode(const rapidjson::Value& root,
                                                         const tRegressionTreeReading& reading);

// The same tree read straight into its compiled form, with the same checks in the same order and
// the same messages.
template <class R>
tCompiledRegressionTree<R> jsonToCompiledRegressionTree(const rapidjson::Value& root,
                                                        const tRegressionTreeReading& reading, float weight);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(writeRegressionNode)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(regressionNodeToJson)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(jsonToRegressionNode)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(jsonToCompiledRegressionTree)

} // namespace koML
