#include "store/classification/ClassificationTreeJson.h"

#include "store/common/ModelFolder.h"
#include "store/common/TreeNodeJson.h"

namespace koML {

namespace {

template <class Handler>
bool writeLeaf(const tClassificationLeaf& leaf, Handler& out) {
    out.StartObject();
    jsonKey(out, "aggregate");
    out.StartArray();
    for (std::uint64_t c = 0; c < leaf.classCount; ++c)
        if (!out.Double(static_cast<double>(leaf.classWeights[c]))) return false;
    out.EndArray(static_cast<rapidjson::SizeType>(leaf.classCount));
    return out.EndObject(1);
}

template <class Handler>
bool writeNode(const tClassificationNode& root, Handler& out) {
    auto leaf = [](const tClassificationLeaf& l, Handler& h) { return writeLeaf(l, h); };
    const tTreeNodeWriting<tClassificationNode, decltype(leaf)> how{
        &tClassificationSplit::first, &tClassificationSplit::second, leaf, "ClassifierToJson"};
    return writeTreeNodes(root, out, how);
}

tClassificationLeaf readLeaf(const rapidjson::Value& aggregate, const tClassificationTreeReading& reading) {
    json::asArray(aggregate, "aggregate", reading.file);
    if (aggregate.Size() != reading.classCount)
        damagedModelFile(reading.file, "a leaf's \"aggregate\" holds " + std::to_string(aggregate.Size()) +
                                          " class weights, but the model has " + std::to_string(reading.classCount) +
                                          " classes.");
    tClassificationLeaf leaf;
    leaf.classCount = aggregate.Size();
    leaf.classWeights = std::make_unique<float[]>(leaf.classCount);
    for (rapidjson::SizeType c = 0; c < aggregate.Size(); ++c)
        leaf.classWeights[c] = modelFloat(json::asNumber(aggregate[c], "aggregate", reading.file), "aggregate",
                                          reading.file);
    return leaf;
}

} // namespace

bool writeClassificationNode(const tClassificationNode& root, tTreeFileWriter& writer) {
    return writeNode(root, writer);
}

std::optional<std::string> classificationNodeToJsonText(const tClassificationNode& root) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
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

} // namespace koML
