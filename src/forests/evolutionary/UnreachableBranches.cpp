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

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// What the splits above a node leave possible for one numerical feature: values v with
// !(v < lower) and v < upper; without an upper bound also every value at or above the lower one
// (the type's highest, infinity, is one) and NaN, which only a first child (v < threshold)
// excludes. A nominal feature's possible codes are bits kept beside (tRanges).
struct tNumericalRange {
    DataValue lower;
    std::optional<DataValue> upper;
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

std::size_t wordCount(std::size_t codes) { return (codes + 63) / 64; }
bool bitAt(const std::uint64_t* words, std::size_t code) { return ((words[code / 64] >> (code % 64)) & 1u) != 0; }

// Which children of a split some possible value reaches; `narrows` is false when the children see
// the ranges unchanged.
struct tBranches {
    bool first = true;
    bool second = true;
    bool narrows = false;
};

// The same for a threshold of type V over a range of that type (float and double splits, the
// common case), compared as V without visiting the values.
template <class V>
tBranches typedThresholdBranches(V threshold, const tNumericalRange& range, tNumericalRange& firstRange,
                                 tNumericalRange& secondRange) {
    if (!(threshold == threshold)) return tBranches{false, true, false};
    const V lower = std::get<V>(range.lower);
    const bool bounded = range.upper.has_value();
    const V upper = bounded ? std::get<V>(*range.upper) : V{};
    tBranches result{false, false, true};
    const V firstUpper = bounded && upper < threshold ? upper : threshold;
    firstRange.lower = range.lower;
    firstRange.upper = DataValue{firstUpper};
    result.first = lower < firstUpper;
    const V secondLower = lower < threshold ? threshold : lower;
    secondRange.lower = DataValue{secondLower};
    secondRange.upper = range.upper;
    result.second = !bounded || secondLower < upper;
    return result;
}

tBranches thresholdBranches(const DataValue& threshold, const tNumericalRange& range, tNumericalRange& firstRange,
                            tNumericalRange& secondRange) {
    // A NaN threshold sends every value to the second child.
    if (!(threshold == threshold)) return tBranches{false, true, false};
    tBranches result{false, false, true};
    // First child: v < threshold.
    firstRange = range;
    firstRange.upper = range.upper && *range.upper < threshold ? *range.upper : threshold;
    result.first = range.lower < *firstRange.upper;
    // Second child: !(v < threshold).
    secondRange = range;
    secondRange.lower = range.lower < threshold ? threshold : range.lower;
    result.second = !range.upper || secondRange.lower < *range.upper;
    return result;
}

// The walk that copies a tree (or a graft) without its unreachable branches.
class tPruningCopy {
public:
    tPruningCopy(const tFlatTree& into, std::size_t graftAt, const tFlatTree& from, std::size_t graft,
                 const tFeatureTable& features, tFlatTree storage);
    tFlatTree run();

private:
    // One step of the walk: visit a node (first setting the range of `feature`, when given), or,
    // without a node, put a feature's range back when a split's subtrees are done. A nominal range
    // waits in the pool, whose slices are taken and given back in stack order.
    struct tStep {
        std::size_t position = none;
        bool fromGraft = false;
        bool keepAll = false;      // copy the subtree as it is
        std::size_t patch = none;  // the copied split whose second child this is
        std::size_t feature = none;
        tNumericalRange numerical;
        std::size_t pool = 0;
    };
    static tStep visit(std::size_t position, bool fromGraft, bool keepAll = false, std::size_t patch = none) {
        tStep step;
        step.position = position;
        step.fromGraft = fromGraft;
        step.keepAll = keepAll;
        step.patch = patch;
        return step;
    }

    const tFlatTree& treeOf(bool fromGraft) const { return fromGraft ? from : into; }
    // A child of a node, the graft standing in for the node at graftAt.
    std::pair<bool, std::size_t> childOf(bool fromGraft, std::size_t position, bool second) const;
    tBranches branchesOf(const tFlatTree& tree, std::size_t split);
    tBranches nominalBranches(std::size_t feature, std::size_t setSize, auto inSet);
    void setRange(const tStep& step);
    void pushChildren(bool fromGraft, std::size_t position, std::size_t copied, bool keepAll, const tBranches& branches,
                      std::size_t feature);

    const tFlatTree& into;
    const tFlatTree& from;
    const std::size_t graftAt;
    const std::size_t graft;
    std::vector<const Attribute*> attributes;
    std::vector<tNumericalRange> numerical;
    std::vector<std::size_t> codeOffset; // a nominal feature's words in `codes`
    std::vector<std::size_t> codeCount;
    std::vector<std::uint64_t> codes;
    std::vector<std::uint64_t> pool;
    std::vector<std::uint64_t> firstCodes;
    std::vector<std::uint64_t> secondCodes;
    tNumericalRange firstRange;
    tNumericalRange secondRange;
    std::vector<tStep> stack;
    tFlatTree copy;
};

tPruningCopy::tPruningCopy(const tFlatTree& into, std::size_t graftAt, const tFlatTree& from, std::size_t graft,
                           const tFeatureTable& features, tFlatTree storage)
    : into(into), from(from), graftAt(graftAt), graft(graft), copy(std::move(storage)) {
    copy.clear();
    const std::size_t count = features.attributes.size();
    attributes.reserve(count);
    numerical.resize(count);
    codeOffset.resize(count, 0);
    codeCount.resize(count, 0);
    for (std::size_t f = 0; f < count; ++f) {
        const Attribute& attribute = asAttribute(*features.attributes[f]);
        attributes.push_back(&attribute);
        if (attribute.isNominal()) {
            // Every code is possible at the root.
            codeOffset[f] = codes.size();
            codeCount[f] = attribute.valueCount();
            codes.resize(codes.size() + wordCount(codeCount[f]), ~std::uint64_t{0});
            if (codeCount[f] % 64 != 0) codes.back() = (std::uint64_t{1} << (codeCount[f] % 64)) - 1;
        } else if (attribute.dataType < dataTypeCount) {
            numerical[f].lower = lowestValue[attribute.dataType]();
        }
    }
}

std::pair<bool, std::size_t> tPruningCopy::childOf(bool fromGraft, std::size_t position, bool second) const {
    const std::size_t child = second ? treeOf(fromGraft)[position].second : position + 1;
    if (!fromGraft && child == graftAt) return {true, graft};
    return {fromGraft, child};
}

// The codes possible at the first child (possible and not in the set) and at the second (in the
// set) go to firstCodes and secondCodes. A code beyond the set ends the test with an error: it
// reaches neither child.
tBranches tPruningCopy::nominalBranches(std::size_t feature, std::size_t setSize, auto inSet) {
    const std::size_t count = codeCount[feature];
    const std::uint64_t* possible = codes.data() + codeOffset[feature];
    firstCodes.assign(wordCount(count), 0);
    secondCodes.assign(wordCount(count), 0);
    tBranches result{false, false, true};
    for (std::size_t code = 0; code < count; ++code) {
        if (!bitAt(possible, code) || code >= setSize) continue;
        const std::uint64_t bit = std::uint64_t{1} << (code % 64);
        if (inSet(code)) {
            secondCodes[code / 64] |= bit;
            result.second = true;
        } else {
            firstCodes[code / 64] |= bit;
            result.first = true;
        }
    }
    return result;
}

tBranches tPruningCopy::branchesOf(const tFlatTree& tree, std::size_t split) {
    const tFlatNode& node = tree[split];
    const std::size_t feature = node.feature;
    const Attribute& attribute = *attributes[feature];
    if (attribute.isNominal()) {
        if (node.test == tFlatTest::other) {
            const tValueSet* set = std::get_if<1>(&tree.otherCondition(split));
            if (set == nullptr || !*set) return {};
            return nominalBranches(feature, (*set)->size(), [set](std::size_t code) { return (**set)[code]; });
        }
        const std::uint64_t* set = tree.setWords() + node.value.span.offset;
        return nominalBranches(feature, node.value.span.size, [set](std::size_t code) { return bitAt(set, code); });
    }
    // A void feature's test is always true.
    if (attribute.dataType == dataTypeVoid) return tBranches{false, true, false};
    if (node.test == tFlatTest::thresholdF32)
        return typedThresholdBranches(node.value.f32, numerical[feature], firstRange, secondRange);
    if (node.test == tFlatTest::thresholdF64)
        return typedThresholdBranches(node.value.f64, numerical[feature], firstRange, secondRange);
    const DataValue* threshold = std::get_if<0>(&tree.otherCondition(split));
    if (threshold == nullptr || threshold->index() != attribute.dataType) return {};
    return thresholdBranches(*threshold, numerical[feature], firstRange, secondRange);
}

void tPruningCopy::setRange(const tStep& step) {
    if (step.feature == none) return;
    if (!attributes[step.feature]->isNominal()) {
        numerical[step.feature] = step.numerical;
        return;
    }
    const std::size_t words = wordCount(codeCount[step.feature]);
    std::copy(pool.begin() + static_cast<std::ptrdiff_t>(step.pool),
              pool.begin() + static_cast<std::ptrdiff_t>(step.pool + words), codes.begin() + static_cast<std::ptrdiff_t>(codeOffset[step.feature]));
    pool.resize(step.pool);
}

void tPruningCopy::pushChildren(bool fromGraft, std::size_t position, std::size_t copied, bool keepAll,
                                const tBranches& branches, std::size_t feature) {
    const auto [secondTree, second] = childOf(fromGraft, position, true);
    const auto [firstTree, first] = childOf(fromGraft, position, false);
    tStep secondStep = visit(second, secondTree, keepAll, copied);
    tStep firstStep = visit(first, firstTree, keepAll);
    if (!keepAll && branches.narrows) {
        // The feature's range is put back once both subtrees are done.
        tStep restore;
        restore.feature = secondStep.feature = firstStep.feature = feature;
        if (attributes[feature]->isNominal()) {
            const auto here = codes.begin() + static_cast<std::ptrdiff_t>(codeOffset[feature]);
            const auto words = static_cast<std::ptrdiff_t>(wordCount(codeCount[feature]));
            restore.pool = pool.size();
            pool.insert(pool.end(), here, here + words);
            secondStep.pool = pool.size();
            pool.insert(pool.end(), secondCodes.begin(), secondCodes.end());
            firstStep.pool = pool.size();
            pool.insert(pool.end(), firstCodes.begin(), firstCodes.end());
        } else {
            restore.numerical = numerical[feature];
            secondStep.numerical = secondRange;
            firstStep.numerical = firstRange;
        }
        stack.push_back(std::move(restore));
    }
    stack.push_back(std::move(secondStep));
    stack.push_back(std::move(firstStep));
}

tFlatTree tPruningCopy::run() {
    copy.reserve(into.size() + (graftAt == none ? 0 : from.subtreeEnd(graft) - graft));
    if (graftAt == 0) stack.push_back(visit(graft, true));
    else stack.push_back(visit(0, false));
    while (!stack.empty()) {
        tStep step = std::move(stack.back());
        stack.pop_back();
        setRange(step);
        if (step.position == none) continue; // a range put back
        if (step.patch != none) copy.setSecond(step.patch, copy.size());
        bool fromGraft = step.fromGraft;
        std::size_t position = step.position;
        while (true) {
            const tFlatTree& tree = treeOf(fromGraft);
            if (tree.isLeaf(position)) {
                copy.appendCopy(tree, position);
                break;
            }
            const std::size_t feature = tree[position].feature;
            tBranches branches;
            bool keepAll = step.keepAll || feature >= attributes.size();
            if (!keepAll) {
                branches = branchesOf(tree, position);
                if (branches.first != branches.second) {
                    // One child only: it takes the split's place and is looked at again under the
                    // same ranges.
                    std::tie(fromGraft, position) = childOf(fromGraft, position, branches.second);
                    continue;
                }
                // A test that no possible value passes: its subtrees stay as they are.
                keepAll = !branches.first;
            }
            const std::size_t copied = copy.appendCopy(tree, position);
            pushChildren(fromGraft, position, copied, keepAll, branches, feature);
            break;
        }
    }
    return std::move(copy);
}

} // namespace

tFlatTree withoutUnreachableBranches(const tFlatTree& tree, const tFeatureTable& features) {
    return tPruningCopy(tree, none, tree, 0, features, {}).run();
}

tFlatTree graftWithoutUnreachableBranches(const tFlatTree& into, std::size_t graftAt, const tFlatTree& from,
                                          std::size_t graft, const tFeatureTable& features, tFlatTree storage) {
    return tPruningCopy(into, graftAt, from, graft, features, std::move(storage)).run();
}

} // namespace koML::ea
