#include "store/common/TreeNodeJson.h"

#include "core/Terminal.h"

#include <limits>

namespace koML {

namespace {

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
        damagedModelFile(file, "\"threshold\" " + json::toJsonString(node["threshold"]) +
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
        damagedModelFile(file, "\"partition\" holds " + std::to_string(partition.Size()) +
                                  " entries, but the split feature's attribute has " + std::to_string(valueCount) +
                                  " values.");
    // Codes without an element stay in the set.
    std::vector<bool> set(valueCount, true);
    for (rapidjson::SizeType i = 0; i < partition.Size(); ++i) set[i] = json::asBool(partition[i], "partition", file);
    return makeValueSetCondition(std::move(set));
}

} // namespace


tSplitHead readSplitHead(const rapidjson::Value& node, const tFeatureTable& features, const std::string& file) {
    tSplitHead head;
    head.weight = modelFloat(json::numberMember(node, "weight", file), "weight", file);
    head.featureIndex = json::uint64Member(node, "featureIndex", file);
    const std::size_t featureCount = features.attributes.size();
    if (head.featureIndex >= featureCount)
        damagedModelFile(file, "\"featureIndex\" " + std::to_string(head.featureIndex) +
                                  " is not below the number of features (" + std::to_string(featureCount) + ").");
    const Attribute& attribute = asAttribute(*features.attributes[head.featureIndex]);
    if (attribute.isNominal()) head.condition = readPartition(node, attribute, file);
    else head.condition = makeThresholdCondition(readThreshold(node, attribute, file));
    return head;
}

} // namespace koML
