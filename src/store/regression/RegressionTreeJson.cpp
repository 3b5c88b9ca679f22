/*
 * Writes a regression tree's nodes as JSON and reads them back, either into node objects or
 * straight into a compiled tree. Both directions hand the walk over nodes to shared helpers and
 * supply only the leaf part: writeLeaf emits the predictedValue object and readLeaf parses and
 * narrows it. Writing stops with false at the first non-finite number; reading checks every value
 * and names the file in its messages.
 */
#include "store/regression/RegressionTreeJson.h"

#include "store/common/ModelFolder.h"
#include "store/common/TreeNodeJson.h"

#include <span>
#include <string_view>

namespace koML {

namespace {

template <class R, class Handler>
bool writeLeaf(const tRegressionLeaf<R>& leaf, Handler& out) {
    // Emits {"predictedValue": {"value": v, "confidenceScore": s}}; the numbers passed to
    // EndObject are the member counts of the inner and outer objects.
    out.StartObject();
    jsonKey(out, "predictedValue");
    out.StartObject();
    jsonKey(out, "value");
    // rapidjson's writer refuses NaN and infinity by default and returns false, so the leaf stops
    // at once and the writer is left mid-object.
    if (!out.Double(static_cast<double>(leaf.predictedValue))) return false;
    jsonKey(out, "confidenceScore");
    if (!out.Double(static_cast<double>(leaf.confidenceScore))) return false;
    out.EndObject(2);
    return out.EndObject(1);
}

template <class R, class Handler>
bool writeNode(const tRegressionNode<R>& root, Handler& out) {
    // Adapts the leaf writer to the concrete Handler so the shared walker can call it for either
    // kind of writer.
    auto leaf = [](const tRegressionLeaf<R>& l, Handler& h) { return writeLeaf<R>(l, h); };
    const tTreeNodeWriting<tRegressionNode<R>, decltype(leaf)> how{
        &tRegressionSplit<R>::left, &tRegressionSplit<R>::right, leaf, "RegressorToJson"};
    return writeTreeNodes(root, out, how);
}

// A number of the leaf's "predictedValue" object; an absent one reads as 0.
double leafNumber(const rapidjson::Value& predicted, std::string_view name, const std::string& file) {
    const rapidjson::Value* number = json::findMember(predicted, name);
    // An absent member gives 0.0; a present one that is not a number fails in asNumber with the
    // file's name.
    return number == nullptr ? 0.0 : json::asNumber(*number, name, file);
}

template <class R>
tRegressionLeaf<R> readLeaf(const rapidjson::Value& predicted, const std::string& file) {
    json::asObject(predicted, "predictedValue", file);
    const double value = leafNumber(predicted, "value", file);
    tRegressionLeaf<R> leaf;
    // Learnt leaves hold a mean kept in float, for "f64" targets too, so the narrowing gives back
    // every learnt value exactly.
    leaf.predictedValue = static_cast<R>(modelFloat(value, "value", file));
    // The confidence score stays float whatever R is.
    leaf.confidenceScore = modelFloat(leafNumber(predicted, "confidenceScore", file), "confidenceScore", file);
    return leaf;
}

} // namespace

template <class R>
bool writeRegressionNode(const tRegressionNode<R>& root, tTreeFileWriter& writer) {
    return writeNode<R>(root, writer);
}

template <class R>
std::optional<std::string> regressionNodeToJson(const tRegressionNode<R>& root) {
    // Writes into a memory buffer rather than a file; GetSize is the byte length, so the string
    // copies exactly the text written.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!writeNode<R>(root, writer)) return std::nullopt;
    return std::string(buffer.GetString(), buffer.GetSize());
}

template <class R>
std::unique_ptr<tRegressionNode<R>> jsonToRegressionNode(const rapidjson::Value& root,
                                                         const tRegressionTreeReading& reading) {
    // reading is captured by reference and outlives the walk, which ends before this function
    // returns.
    auto leaf = [&reading](const rapidjson::Value& predicted) { return readLeaf<R>(predicted, reading.file); };
    const tTreeNodeReading<tRegressionNode<R>, decltype(leaf), tRegressionSplitHead> how{
        "predictedValue", &tRegressionSplit<R>::left, &tRegressionSplit<R>::right, leaf};
    return readTreeNodes(root, reading.file, reading.features, how);
}

template <class R>
tCompiledRegressionTree<R> jsonToCompiledRegressionTree(const rapidjson::Value& root,
                                                        const tRegressionTreeReading& reading, float weight) {
    auto addLeaf = [&reading](tCompiledTreeBuilderOf<tValueAndScore<R>>& builder, const rapidjson::Value& predicted) {
        const tRegressionLeaf<R> leaf = readLeaf<R>(predicted, reading.file);
        // Each leaf gives the builder a span of exactly one value-and-score pair.
        const tValueAndScore<R> entry{leaf.predictedValue, leaf.confidenceScore};
        return builder.addLeaf(std::span<const tValueAndScore<R>>(&entry, 1));
    };
    return readCompiledTreeNodes<tValueAndScore<R>>(root, reading.file, reading.features, 1, "predictedValue", weight,
                                                    addLeaf, &readRegressionSplitHead);
}

// Instantiates all four functions for one target type, done for float and double below.
#define TOVAN_REGRESSION_TREE_JSON(R)                                                                 \
    template bool writeRegressionNode<R>(const tRegressionNode<R>&, tTreeFileWriter&);                \
    template std::optional<std::string> regressionNodeToJson<R>(const tRegressionNode<R>&);       \
    template std::unique_ptr<tRegressionNode<R>> jsonToRegressionNode<R>(const rapidjson::Value&,     \
                                                                         const tRegressionTreeReading&); \
    template tCompiledRegressionTree<R> jsonToCompiledRegressionTree<R>(const rapidjson::Value&,      \
                                                                        const tRegressionTreeReading&, float);
TOVAN_REGRESSION_TREE_JSON(float)
TOVAN_REGRESSION_TREE_JSON(double)
#undef TOVAN_REGRESSION_TREE_JSON

} // namespace koML
