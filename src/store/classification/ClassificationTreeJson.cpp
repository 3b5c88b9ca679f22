#include "store/classification/ClassificationTreeJson.h"

#include "core/Terminal.h"
#include "store/classification/ModelFolder.h"

#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace koML {

namespace {

template <class Handler, std::size_t Size>
bool key(Handler& out, const char (&name)[Size]) {
    return out.Key(name, static_cast<rapidjson::SizeType>(Size - 1));
}

template <class Handler>
bool writeThreshold(const DataValue& threshold, Handler& out) {
    return std::visit(
        [&out](const auto& value) -> bool {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return true;
            } else {
                if (!key(out, "threshold")) return false;
                if constexpr (std::is_same_v<V, bool>) return out.Bool(value);
                else if constexpr (std::is_floating_point_v<V>) return out.Double(static_cast<double>(value));
                else if constexpr (std::is_unsigned_v<V>) return out.Uint64(value);
                else return out.Int64(value);
            }
        },
        threshold);
}

template <class Handler>
bool writeCondition(const SplitCondition& condition, Handler& out) {
    if (const DataValue* threshold = std::get_if<0>(&condition)) return writeThreshold(*threshold, out);
    const tValueSet& set = std::get<1>(condition);
    key(out, "partition");
    out.StartArray();
    const std::size_t size = set ? set->size() : 0;
    for (std::size_t i = 0; i < size; ++i) out.Bool((*set)[i]);
    return out.EndArray(static_cast<rapidjson::SizeType>(size));
}

template <class Handler>
bool writeLeaf(const tClassificationLeaf& leaf, Handler& out) {
    out.StartObject();
    key(out, "aggregate");
    out.StartArray();
    for (std::uint64_t c = 0; c < leaf.classCount; ++c)
        if (!out.Double(static_cast<double>(leaf.classWeights[c]))) return false;
    out.EndArray(static_cast<rapidjson::SizeType>(leaf.classCount));
    return out.EndObject(1);
}

// Writes the members of a split that come before its children.
template <class Handler>
bool openSplit(const tClassificationSplit& split, Handler& out) {
    out.StartObject();
    key(out, "weight");
    if (!out.Double(static_cast<double>(split.weight))) return false;
    key(out, "featureIndex");
    out.Uint64(split.featureIndex);
    return writeCondition(split.condition, out);
}

const tClassificationNode& child(const std::unique_ptr<tClassificationNode>& node) {
    if (!node) throwModelStoreFailure("ClassifierToJson: a tree split lacks a child.");
    return *node;
}

// Depth-first, first subtree before the second, with the pending splits on an explicit stack.
template <class Handler>
bool writeNode(const tClassificationNode& root, Handler& out) {
    struct tFrame {
        const tClassificationSplit* split;
        int written; // 0: own members, 1: and "left", 2: and "right"
    };
    std::vector<tFrame> stack;
    auto open = [&](const tClassificationNode& node) -> bool {
        if (const auto* leaf = std::get_if<2>(&node)) return writeLeaf(*leaf, out);
        const auto* split = std::get_if<1>(&node);
        if (split == nullptr || !*split) throwModelStoreFailure("ClassifierToJson: a tree holds an empty node.");
        stack.push_back({split->get(), 0});
        return openSplit(**split, out);
    };
    if (!open(root)) return false;
    while (!stack.empty()) {
        tFrame& top = stack.back();
        if (top.written == 2) {
            stack.pop_back();
            out.EndObject();
            continue;
        }
        const bool left = top.written == 0;
        const tClassificationNode& next = child(left ? top.split->first : top.split->second);
        ++top.written;
        if (left) key(out, "left");
        else key(out, "right");
        if (!open(next)) return false; // may grow the stack: `top` is not used after this
    }
    return true;
}

// ---- reading ---------------------------------------------------------------------------------

[[noreturn]] void damaged(const std::string& file, const std::string& what) {
    koTerminal::exitProgram(koTerminal::escapeControl(file) + ": " + what);
}

template <class V>
V integerThreshold(const rapidjson::Value& node, const std::string& file) {
    bool inRange;
    V value;
    if constexpr (std::is_unsigned_v<V>) {
        const std::uint64_t stored = json::uint64Member(node, "threshold", file);
        inRange = stored <= std::numeric_limits<V>::max();
        value = static_cast<V>(stored);
    } else {
        const std::int64_t stored = json::int64Member(node, "threshold", file);
        inRange = stored >= std::numeric_limits<V>::min() && stored <= std::numeric_limits<V>::max();
        value = static_cast<V>(stored);
    }
    if (!inRange)
        damaged(file, "\"threshold\" " + json::toJsonString(node["threshold"]) +
                          " is out of the range of the split feature's data type.");
    return value;
}

// The threshold as a value of the attribute's data type (the empty value for "void").
DataValue readThreshold(const rapidjson::Value& node, const Attribute& attribute, const std::string& file) {
    DataValue threshold;
    visitDataType(attribute.dataType, [&](auto type) {
        using V = typename decltype(type)::type;
        if constexpr (std::is_same_v<V, bool>) {
            threshold.emplace<bool>(json::boolMember(node, "threshold", file));
        } else if constexpr (std::is_same_v<V, float>) {
            threshold.emplace<float>(modelFloat(json::numberMember(node, "threshold", file), "threshold", file));
        } else if constexpr (std::is_same_v<V, double>) {
            threshold.emplace<double>(json::numberMember(node, "threshold", file));
        } else if constexpr (!std::is_void_v<V>) {
            threshold.emplace<V>(integerThreshold<V>(node, file));
        }
    });
    return threshold;
}

SplitCondition readPartition(const rapidjson::Value& node, const Attribute& attribute, const std::string& file) {
    const rapidjson::Value& partition = json::arrayMember(node, "partition", file);
    const std::size_t valueCount = attribute.valueCount();
    if (partition.Size() > valueCount)
        damaged(file, "\"partition\" holds " + std::to_string(partition.Size()) +
                          " entries, but the split feature's attribute has " + std::to_string(valueCount) +
                          " values.");
    // Codes without an element stay in the set.
    std::vector<bool> set(valueCount, true);
    for (rapidjson::SizeType i = 0; i < partition.Size(); ++i) set[i] = json::asBool(partition[i], "partition", file);
    return makeValueSetCondition(std::move(set));
}

tClassificationLeaf readLeaf(const rapidjson::Value& aggregate, const tClassificationTreeReading& reading) {
    json::asArray(aggregate, "aggregate", reading.file);
    if (aggregate.Size() != reading.classCount)
        damaged(reading.file, "a leaf's \"aggregate\" holds " + std::to_string(aggregate.Size()) +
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

std::unique_ptr<tClassificationSplit> readSplit(const rapidjson::Value& node,
                                                const tClassificationTreeReading& reading) {
    const std::string& file = reading.file;
    auto split = std::make_unique<tClassificationSplit>();
    split->weight = modelFloat(json::numberMember(node, "weight", file), "weight", file);
    split->featureIndex = json::uint64Member(node, "featureIndex", file);
    const std::size_t featureCount = reading.features.attributes.size();
    if (split->featureIndex >= featureCount)
        damaged(file, "\"featureIndex\" " + std::to_string(split->featureIndex) +
                          " is not below the number of features (" + std::to_string(featureCount) + ").");
    const Attribute& attribute = asAttribute(*reading.features.attributes[split->featureIndex]);
    // The attribute decides the kind of condition, as its test does: value sets for nominal
    // attributes (whatever their ordered flag), thresholds of its data type for numerical ones.
    if (attribute.isNominal())
        split->condition = readPartition(node, attribute, file);
    else
        split->condition = makeThresholdCondition(readThreshold(node, attribute, file));
    split->first = std::make_unique<tClassificationNode>();
    split->second = std::make_unique<tClassificationNode>();
    return split;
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
    auto tree = std::make_unique<tClassificationNode>();
    // Node objects still to read, each with the node it fills in; children are made empty by
    // their split and filled when their object is taken from the stack.
    std::vector<std::pair<const rapidjson::Value*, tClassificationNode*>> pending{{&root, tree.get()}};
    while (!pending.empty()) {
        const auto [object, node] = pending.back();
        pending.pop_back();
        json::asObject(*object, "node", reading.file);
        if (const rapidjson::Value* aggregate = json::findMember(*object, "aggregate")) {
            node->emplace<2>(readLeaf(*aggregate, reading));
            continue;
        }
        std::unique_ptr<tClassificationSplit> split = readSplit(*object, reading);
        pending.push_back({&json::objectMember(*object, "right", reading.file), split->second.get()});
        pending.push_back({&json::objectMember(*object, "left", reading.file), split->first.get()});
        node->emplace<1>(std::move(split));
    }
    return tree;
}

} // namespace koML
