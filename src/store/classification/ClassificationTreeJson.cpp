/*
 * Converts classification trees between their node form and the JSON objects of tree files.
 * Writing hands a leaf writer and the split's child member pointers to the shared writeTreeNodes
 * walk. Reading hands a leaf reader keyed on "aggregate" to readTreeNodes. The compiled reader
 * shares readClassWeights, so both readers check leaves the same way. The helpers are templated on
 * the rapidjson handler, so the same code fills a tree file writer or a string buffer.
 */
#include "store/classification/ClassificationTreeJson.h"

#include "store/common/ModelFolder.h"
#include "store/common/TreeNodeJson.h"

#include <optional>
#include <vector>

namespace koML {

namespace {

template <class Handler>
bool writeLeaf(const tClassificationLeaf& leaf, Handler& out) {
    out.StartObject();
    jsonKey(out, "aggregate");
    out.StartArray();
    // A weight the handler refuses stops the leaf at once, leaving the array and the object open.
    for (std::uint64_t c = 0; c < leaf.classCount; ++c)
        if (!out.Double(static_cast<double>(leaf.classWeights[c]))) return false;
    // The handler is given the counts written: classCount weights, then the object's single
    // member.
    out.EndArray(static_cast<rapidjson::SizeType>(leaf.classCount));
    return out.EndObject(1);
}

template <class Handler>
bool writeNode(const tClassificationNode& root, Handler& out) {
    auto leaf = [](const tClassificationLeaf& l, Handler& h) { return writeLeaf(l, h); };
    // The member pointers give the walk the first and second child, which the file names "left"
    // and "right".
    const tTreeNodeWriting<tClassificationNode, decltype(leaf)> how{
        &tClassificationSplit::first, &tClassificationSplit::second, leaf, "ClassifierToJson"};
    return writeTreeNodes(root, out, how);
}

// Reads a leaf's "aggregate" into `weights`, which has room for the model's class count.
void readClassWeights(const rapidjson::Value& aggregate, const tClassificationTreeReading& reading, float* weights) {
    json::asArray(aggregate, "aggregate", reading.file);
    // The size is checked before any element is read, so the loop below never writes past the
    // classCount slots of weights.
    if (aggregate.Size() != reading.classCount)
        damagedModelFile(reading.file, "a leaf's \"aggregate\" holds " + std::to_string(aggregate.Size()) +
                                          " class weights, but the model has " + std::to_string(reading.classCount) +
                                          " classes.");
    for (rapidjson::SizeType c = 0; c < aggregate.Size(); ++c) {
        const double weight = json::asNumber(aggregate[c], "aggregate", reading.file);
        // Class weights are sums of row weights; a negative one makes the class shares of a
        // prediction meaningless (and can cancel a sum to zero or below).
        if (weight < 0)
            damagedModelFile(reading.file, "a leaf's \"aggregate\" holds a negative class weight: " +
                                               json::toJsonString(aggregate[c]));
        weights[c] = modelFloat(weight, "aggregate", reading.file);
    }
}

tClassificationLeaf readLeaf(const rapidjson::Value& aggregate, const tClassificationTreeReading& reading) {
    tClassificationLeaf leaf;
    leaf.classCount = reading.classCount;
    // The buffer is sized by the model's class count, which readClassWeights then requires the
    // aggregate to match exactly.
    leaf.classWeights = std::make_unique<float[]>(leaf.classCount);
    readClassWeights(aggregate, reading, leaf.classWeights.get());
    return leaf;
}

} // namespace

bool writeClassificationNode(const tClassificationNode& root, tTreeFileWriter& writer) {
    return writeNode(root, writer);
}

std::optional<std::string> classificationNodeToJsonText(const tClassificationNode& root) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // On failure the partially written buffer is dropped; text is taken only from a complete
    // write.
    if (!writeNode(root, writer)) return std::nullopt;
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::unique_ptr<tClassificationNode> jsonToClassificationNode(const rapidjson::Value& root,
                                                              const tClassificationTreeReading& reading) {
    auto leaf = [&reading](const rapidjson::Value& aggregate) { return readLeaf(aggregate, reading); };
    const tTreeNodeReading<tClassificationNode, decltype(leaf)> how{
        "aggregate", &tClassificationSplit::first, &tClassificationSplit::second, leaf};
    return readTreeNodes(root, reading.file, reading.features, how);
}

tCompiledTree jsonToCompiledTree(const rapidjson::Value& root, const tClassificationTreeReading& reading, float weight) {
    // One buffer serves every leaf, and each leaf overwrites all classCount slots before
    // builder.addLeaf sees them.
    std::vector<float> weights(reading.classCount);
    auto addLeaf = [&](tCompiledTreeBuilder& builder, const rapidjson::Value& aggregate) {
        readClassWeights(aggregate, reading, weights.data());
        return builder.addLeaf(weights);
    };
    return readCompiledTreeNodes<float>(root, reading.file, reading.features, reading.classCount, "aggregate", weight,
                                        addLeaf);
}

} // namespace koML
