#include "forests/evolutionary/UnreachableBranches.h"

#include "core/Attribute.h"
#include "core/DataType.h"

#include <array>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace koML::ea {

namespace {

// What the splits above a node leave possible for one feature. Numerical: values v with
// !(v < lower) and v < upper; without an upper bound also every value at or above the lower one
// (the type's highest, infinity, is one) and NaN, which only a first child (v < threshold)
// excludes. Nominal: the codes flagged in `codes`.
struct tFeatureRange {
    DataValue lower;
    std::optional<DataValue> upper;
    std::vector<bool> codes;
};

// The lowest value of the data type of index I (-infinity for the floating types).
template <std::size_t I>
DataValue lowestOf() {
    using V = std::variant_alternative_t<I, DataValue>;
    if constexpr (std::is_same_v<V, std::monostate>) return DataValue{};
    else if constexpr (std::is_floating_point_v<V>) return DataValue(std::in_place_index<I>, -std::numeric_limits<V>::infinity());
    else return DataValue(std::in_place_index<I>, std::numeric_limits<V>::lowest());
}
template <std::size_t... I>
constexpr std::array<DataValue (*)(), dataTypeCount> lowestTable(std::index_sequence<I...>) {
    return {&lowestOf<I>...};
}
constexpr auto lowestValue = lowestTable(std::make_index_sequence<dataTypeCount>{});

tFeatureRange fullRange(const IAttribute* attribute) {
    const Attribute& data = asAttribute(*attribute);
    tFeatureRange range;
    if (data.isNominal()) {
        range.codes.assign(data.valueCount(), true);
    } else if (data.dataType < dataTypeCount) {
        range.lower = lowestValue[data.dataType]();
    }
    return range;
}

// Which children of a split some value of `range` reaches, and what each leaves possible.
// `narrows` is false when the children see the range unchanged.
struct tBranches {
    bool first = true;
    bool second = true;
    bool narrows = false;
    tFeatureRange firstRange;
    tFeatureRange secondRange;
};

tBranches nominalBranches(const tValueSet& set, const tFeatureRange& range) {
    tBranches result{false, false, true, range, range};
    // A code beyond the set ends the test with an error: it reaches neither child.
    for (std::size_t code = 0; code < range.codes.size(); ++code) {
        const bool possible = range.codes[code] && code < set->size();
        const bool inSet = possible && (*set)[code];
        result.firstRange.codes[code] = possible && !inSet;
        result.secondRange.codes[code] = inSet;
        result.first = result.first || (possible && !inSet);
        result.second = result.second || inSet;
    }
    return result;
}

tBranches thresholdBranches(const DataValue& threshold, const tFeatureRange& range) {
    // A NaN threshold sends every value to the second child.
    if (!(threshold == threshold)) return tBranches{false, true, false, {}, {}};
    tBranches result{false, false, true, range, range};
    // First child: v < threshold.
    const DataValue& upper = range.upper && *range.upper < threshold ? *range.upper : threshold;
    result.firstRange.upper = upper;
    result.first = range.lower < upper;
    // Second child: !(v < threshold).
    result.secondRange.lower = range.lower < threshold ? threshold : range.lower;
    result.second = !range.upper || result.secondRange.lower < *range.upper;
    return result;
}

tBranches branchesOf(const tClassificationSplit& split, const IAttribute* attribute, const tFeatureRange& range) {
    const Attribute& data = asAttribute(*attribute);
    if (data.isNominal()) {
        if (split.condition.index() != 1 || !std::get<1>(split.condition)) return {};
        return nominalBranches(std::get<1>(split.condition), range);
    }
    // A void feature's test is always true.
    if (data.dataType == dataTypeVoid) return tBranches{false, true, false, {}, {}};
    if (split.condition.index() != 0 || std::get<0>(split.condition).index() != data.dataType) return {};
    return thresholdBranches(std::get<0>(split.condition), range);
}

// One step of the walk: visit a node (first setting the range of `feature`, when given), or put a
// feature's range back when a split's subtrees are done.
struct tStep {
    tClassificationNode* node = nullptr;
    std::size_t feature = 0;
    std::optional<tFeatureRange> range;
};

} // namespace

void dropUnreachableBranches(tClassificationNode& root, const tFeatureTable& features) {
    std::vector<tFeatureRange> ranges;
    ranges.reserve(features.attributes.size());
    for (const IAttribute* attribute : features.attributes) ranges.push_back(fullRange(attribute));

    std::vector<tStep> stack;
    stack.push_back(tStep{&root, 0, std::nullopt});
    while (!stack.empty()) {
        tStep step = std::move(stack.back());
        stack.pop_back();
        if (step.range) ranges[step.feature] = std::move(*step.range);
        tClassificationNode* node = step.node;
        if (node == nullptr) continue; // a range put back
        while (node->index() == 1 && std::get<1>(*node)) {
            tClassificationSplit& split = *std::get<1>(*node);
            if (split.featureIndex >= ranges.size() || !split.first || !split.second) break;
            tBranches branches = branchesOf(split, features.attributes[split.featureIndex], ranges[split.featureIndex]);
            if (branches.first != branches.second) {
                // One child only: it takes the split's place (moved out first, since the split
                // owns it) and is looked at again under the same ranges.
                tClassificationNode kept = std::move(branches.first ? *split.first : *split.second);
                *node = std::move(kept);
                continue;
            }
            if (branches.first) { // both children (neither: a test that fails for every value)
                const std::size_t feature = split.featureIndex;
                if (branches.narrows) {
                    stack.push_back(tStep{nullptr, feature, ranges[feature]});
                    stack.push_back(tStep{split.second.get(), feature, std::move(branches.secondRange)});
                    stack.push_back(tStep{split.first.get(), feature, std::move(branches.firstRange)});
                } else {
                    stack.push_back(tStep{split.second.get(), 0, std::nullopt});
                    stack.push_back(tStep{split.first.get(), 0, std::nullopt});
                }
            }
            break;
        }
    }
}

} // namespace koML::ea
