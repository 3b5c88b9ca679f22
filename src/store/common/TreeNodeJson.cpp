#include "store/common/TreeNodeJson.h"

#include "core/Terminal.h"

#include <limits>

namespace koML {

namespace {

// How the members of a split head are read: every member present, of its kind and within its range
// (classification and regression trees).
struct tStrictMembers {
    static std::uint64_t featureIndex(const rapidjson::Value& node, const std::string& file) {
        return json::uint64Member(node, "featureIndex", file);
    }

    static bool boolThreshold(const rapidjson::Value& node, const std::string& file) {
        return json::boolMember(node, "threshold", file);
    }

    template <class V>
    static V integerThreshold(const rapidjson::Value& node, const std::string& file) {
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

    static float floatThreshold(const rapidjson::Value& node, const std::string& file) {
        return modelFloat(json::numberMember(node, "threshold", file), "threshold", file);
    }

    static double doubleThreshold(const rapidjson::Value& node, const std::string& file) {
        return json::numberMember(node, "threshold", file);
    }

    // Nothing when "partition" is absent is not a form of these trees.
    static const rapidjson::Value* partition(const rapidjson::Value& node, const std::string& file) {
        return &json::arrayMember(node, "partition", file);
    }

    static bool inSet(const rapidjson::Value& element, const std::string& file) {
        return json::asBool(element, "partition", file);
    }
};

// How value-tree files define them: absent members have a reading, booleans are the literal true,
// integer thresholds are cut to the type's width; only what would read out of range or is of the
// wrong kind is refused.
struct tValueTreeMembers {
    static std::uint64_t featureIndex(const rapidjson::Value& node, const std::string& file) {
        const rapidjson::Value* index = json::findMember(node, "featureIndex");
        return index == nullptr ? 0 : json::asUint64(*index, "featureIndex", file);
    }

    static bool boolThreshold(const rapidjson::Value& node, const std::string&) {
        const rapidjson::Value* threshold = json::findMember(node, "threshold");
        return threshold != nullptr && threshold->IsTrue();
    }

    template <class V>
    static V integerThreshold(const rapidjson::Value& node, const std::string& file) {
        const rapidjson::Value* threshold = json::findMember(node, "threshold");
        if (threshold == nullptr) return V{};
        std::uint64_t pattern;
        if (threshold->IsUint64()) pattern = threshold->GetUint64();
        else if (threshold->IsInt64()) pattern = static_cast<std::uint64_t>(threshold->GetInt64());
        else json::memberError(file, "threshold", "an integer");
        return static_cast<V>(pattern);
    }

    static float floatThreshold(const rapidjson::Value& node, const std::string& file) {
        return static_cast<float>(doubleThreshold(node, file));
    }

    static double doubleThreshold(const rapidjson::Value& node, const std::string& file) {
        const rapidjson::Value* threshold = json::findMember(node, "threshold");
        return threshold == nullptr ? 0.0 : json::asNumber(*threshold, "threshold", file);
    }

    static const rapidjson::Value* partition(const rapidjson::Value& node, const std::string& file) {
        const rapidjson::Value* set = json::findMember(node, "partition");
        return set == nullptr ? nullptr : &json::asArray(*set, "partition", file);
    }

    static bool inSet(const rapidjson::Value& element, const std::string&) { return element.IsTrue(); }
};

// How regression tree files define them: an absent member reads as 0 ("featureIndex" and the
// numeric thresholds), false (a "bool" threshold) or every code (a "partition"), booleans are the
// literal true; a member that is present must be of its kind and within its type's range.
struct tRegressionTreeMembers : tValueTreeMembers {
    template <class V>
    static V integerThreshold(const rapidjson::Value& node, const std::string& file) {
        if (json::findMember(node, "threshold") == nullptr) return V{};
        return tStrictMembers::integerThreshold<V>(node, file);
    }

    static float floatThreshold(const rapidjson::Value& node, const std::string& file) {
        if (json::findMember(node, "threshold") == nullptr) return 0.0f;
        return tStrictMembers::floatThreshold(node, file);
    }
};

// The threshold as a value of the attribute's data type (the empty value for "void").
template <class Reading>
DataValue readThreshold(const rapidjson::Value& node, const Attribute& attribute, const std::string& file) {
    DataValue threshold;
    visitDataType(attribute.dataType, [&](auto type) {
        using V = typename decltype(type)::type;
        if constexpr (std::is_same_v<V, bool>) {
            threshold.emplace<bool>(Reading::boolThreshold(node, file));
        } else if constexpr (std::is_same_v<V, float>) {
            threshold.emplace<float>(Reading::floatThreshold(node, file));
        } else if constexpr (std::is_same_v<V, double>) {
            threshold.emplace<double>(Reading::doubleThreshold(node, file));
        } else if constexpr (!std::is_void_v<V>) {
            threshold.emplace<V>(Reading::template integerThreshold<V>(node, file));
        }
    });
    return threshold;
}

template <class Reading>
SplitCondition readPartition(const rapidjson::Value& node, const Attribute& attribute, const std::string& file) {
    const std::size_t valueCount = attribute.valueCount();
    // Codes without an element stay in the set.
    std::vector<bool> set(valueCount, true);
    if (const rapidjson::Value* partition = Reading::partition(node, file)) {
        if (partition->Size() > valueCount)
            damagedModelFile(file, "\"partition\" holds " + std::to_string(partition->Size()) +
                                      " entries, but the split feature's attribute has " + std::to_string(valueCount) +
                                      " values.");
        for (rapidjson::SizeType i = 0; i < partition->Size(); ++i) set[i] = Reading::inSet((*partition)[i], file);
    }
    return makeValueSetCondition(std::move(set));
}

// "featureIndex" (below the number of features) and the rule. The attribute decides the kind of
// rule, as its test does: value sets for nominal attributes (whatever their ordered flag),
// thresholds of its data type for numerical ones.
template <class Reading>
tSplitHead readHead(const rapidjson::Value& node, const tFeatureTable& features, const std::string& file) {
    tSplitHead head;
    head.featureIndex = Reading::featureIndex(node, file);
    const std::size_t featureCount = features.attributes.size();
    if (head.featureIndex >= featureCount)
        damagedModelFile(file, "\"featureIndex\" " + std::to_string(head.featureIndex) +
                                  " is not below the number of features (" + std::to_string(featureCount) + ").");
    const Attribute& attribute = asAttribute(*features.attributes[head.featureIndex]);
    if (attribute.isNominal()) head.condition = readPartition<Reading>(node, attribute, file);
    else head.condition = makeThresholdCondition(readThreshold<Reading>(node, attribute, file));
    return head;
}

} // namespace

tSplitHead readSplitHead(const rapidjson::Value& node, const tFeatureTable& features, const std::string& file) {
    const float weight = modelFloat(json::numberMember(node, "weight", file), "weight", file);
    tSplitHead head = readHead<tStrictMembers>(node, features, file);
    head.weight = weight;
    return head;
}

tSplitHead readRegressionSplitHead(const rapidjson::Value& node, const tFeatureTable& features,
                                   const std::string& file) {
    const rapidjson::Value* weight = json::findMember(node, "weight");
    const float read = weight == nullptr ? 0.0f : modelFloat(json::asNumber(*weight, "weight", file), "weight", file);
    tSplitHead head = readHead<tRegressionTreeMembers>(node, features, file);
    head.weight = read;
    return head;
}

tSplitHead readValueSplitHead(const rapidjson::Value& node, const tFeatureTable& features, const std::string& file) {
    return readHead<tValueTreeMembers>(node, features, file);
}

} // namespace koML
