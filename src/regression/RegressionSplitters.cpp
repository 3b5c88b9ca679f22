/*
 * Draws one random split for each feature the regression tree grower asks about, and scores it by
 * the weighted sample variances of its two sides. An ordered floating feature gets a threshold
 * drawn over the range its node's rows span. An unordered label feature gets a random subset of
 * its codes. Each row's target, rounded to float, and its weight are added to the statistics of
 * its side, and candidateOf turns the two sides into a scored candidate. The two search tables
 * route a feature by data type to these splitters, to no candidate, or to an exit.
 */
#include "regression/RegressionSplitters.h"

#include "core/Attribute.h"
#include "core/DrawRange.h"
#include "core/Random.h"
#include "core/Terminal.h"

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace koML {

// Score = (w1 * m2_1 / (n1 - 1) + w2 * m2_2 / (n2 - 1)) / totalWeight, computed in double and
// rounded to float once at the end; a side with a count below 2 adds nothing. Example: weights 2
// and 3, counts 2 and 3, m2 2 and 6 give (2 * 2 + 3 * 3) / 5 = 2.6.
float regressionSplitScore(const tRegressionSideStatistics& first, const tRegressionSideStatistics& second,
                           float totalWeight) {
    double s = 0.0;
    if (first.count >= 2.0) s = static_cast<double>(first.weight) * (first.m2 / (first.count - 1.0));
    if (second.count >= 2.0) s = s + static_cast<double>(second.weight) * (second.m2 / (second.count - 1.0));
    // totalWeight is the parent's. At the nodes the grower splits it is at least 2, so the divisor
    // is never below 2 there.
    return static_cast<float>(s / static_cast<double>(totalWeight));
}

namespace {

// The target as the statistics see it: rounded to float, then widened.
template <class R>
double statisticTarget(const ValuedDataSet<R>& data, std::uint64_t row) {
    // A double target of 0.1 thus enters as about 0.10000000149, the same value a float view would
    // hold.
    return static_cast<double>(static_cast<float>(data.target(row)));
}

// A candidate only when both sides hold rows: an empty side would become a leaf without rows.
template <class R>
std::optional<tSplitCandidate> candidateOf(std::size_t featureIndex, SplitCondition condition,
                                           const tRegressionSideStatistics& first,
                                           const tRegressionSideStatistics& second, const ValuedDataSet<R>& data) {
    if (first.count == 0.0 || second.count == 0.0) return std::nullopt;
    return tSplitCandidate{featureIndex, std::move(condition), regressionSplitScore(first, second, data.totalWeight)};
}

template <class F>
F uniformDraw() {
    // The draw is taken in the feature's own precision, so the threshold computed from it keeps
    // F's resolution.
    if constexpr (std::is_same_v<F, float>) return uniformFloat(randomEngine());
    else return randomDouble();
}

} // namespace

template <class R>
template <class F>
std::optional<tSplitCandidate> RdOrdRegSplitter<R>::findSplit(const ValuedDataSet<R>& data, std::size_t featureIndex) {
    const Feature& feature = *data.features->inputs[featureIndex];
    const std::vector<F>& values = feature.data.values<F>();
    const tBounds& bounds = feature.attributeData().bounds();

    // Start from the attribute's bounds the wrong way round, so that the node's own extremes win;
    // NaN and the infinities take no part (tDrawRange).
    const F* boundMin = std::get_if<F>(&bounds.min);
    const F* boundMax = std::get_if<F>(&bounds.max);
    const tDrawRange<F> range = tDrawRange<F>::over(
        boundMin != nullptr ? *boundMin : std::numeric_limits<F>::lowest(),
        boundMax != nullptr ? *boundMax : std::numeric_limits<F>::max(), [&](auto&& f) {
            for (const tWeightedIndex& row : data.rows) f(values[row.row]);
        });
    const F t = range.at(uniformDraw<F>());

    tRegressionSideStatistics first;
    tRegressionSideStatistics second;
    for (const tWeightedIndex& row : data.rows) {
        // A NaN value fails the comparison and is counted second, the side partitionRows also puts
        // it on, so the score matches the later division of the rows.
        tRegressionSideStatistics& side = values[row.row] < t ? first : second;
        side.add(statisticTarget(data, row.row), row.weight);
    }
    // DataValue(t) stores the threshold as F, the type that partitionRows later extracts with
    // std::get.
    return candidateOf(featureIndex, makeThresholdCondition(DataValue(t)), first, second, data);
}

template <class R>
template <class V>
std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit(const ValuedDataSet<R>& data,
                                                                std::size_t featureIndex) {
    const Feature& feature = *data.features->inputs[featureIndex];
    const std::vector<V>& codes = feature.data.values<V>();
    const std::size_t valueCount = feature.attributeData().valueCount();

    // Every code starts in the set, and each one is removed when randomFloat() falls below 0.5. An
    // empty or a full set puts every in-range row on one side, which candidateOf rejects unless
    // some row falls on the other side.
    std::vector<bool> set(valueCount, true);
    for (std::size_t i = 0; i < valueCount; ++i)
        if (randomFloat() < 0.5f) set[i] = false;

    tRegressionSideStatistics first;
    tRegressionSideStatistics second;
    for (const tWeightedIndex& row : data.rows) {
        const auto code = static_cast<std::uint64_t>(codes[row.row]);
        // Codes at or beyond valueCount go first, as in partitionRows, where the set's size equals
        // valueCount.
        tRegressionSideStatistics& side = code < valueCount && set[code] ? second : first;
        side.add(statisticTarget(data, row.row), row.weight);
    }
    return candidateOf(featureIndex, makeValueSetCondition(std::move(set)), first, second, data);
}

namespace {

template <class R>
std::optional<tSplitCandidate> noCandidate(const ValuedDataSet<R>&, std::size_t) {
    // An empty result makes the grower skip this feature at this node.
    return std::nullopt;
}

template <class R, class V>
std::optional<tSplitCandidate> orderedUnsupported(const ValuedDataSet<R>&, std::size_t) {
    // Any ordered type that is not floating point ends the program, and the message names the
    // type's numeric data type id.
    koTerminal::exitProgram("RdOrdRegSplitter, unsupported data type: " + std::to_string(dataTypeIdOf<V>));
}

} // namespace

template <class R>
const tRegressionSplitSearchTable<R>& orderedRegressionSearchTable() {
    static constexpr tRegressionSplitSearchTable<R> table = makeDataTypeTable([](auto type) -> tRegressionSplitSearch<R> {
        using V = typename decltype(type)::type;
        if constexpr (std::is_void_v<V>) return &noCandidate<R>;
        else if constexpr (std::is_floating_point_v<V>) return &RdOrdRegSplitter<R>::template findSplit<V>;
        else return &orderedUnsupported<R, V>;
    });
    return table;
}

template <class R>
const tRegressionSplitSearchTable<R>& unorderedRegressionSearchTable() {
    static constexpr tRegressionSplitSearchTable<R> table = makeDataTypeTable([](auto type) -> tRegressionSplitSearch<R> {
        using V = typename decltype(type)::type;
        // An unordered feature whose type is not a label type yields no candidate rather than
        // ending the program.
        if constexpr (LabelType<V>) return &RdUnordRegSplitter<R>::template findSplit<V>;
        else return &noCandidate<R>;
    });
    return table;
}

// Explicitly instantiates, for one target type, the splitter members for float, double, bool and
// the unsigned integer value types, together with both search tables.
#define TOVAN_REGRESSION_SEARCH_INSTANCES(R)                                                                      \
    template std::optional<tSplitCandidate> RdOrdRegSplitter<R>::findSplit<float>(const ValuedDataSet<R>&,       \
                                                                                  std::size_t);                  \
    template std::optional<tSplitCandidate> RdOrdRegSplitter<R>::findSplit<double>(const ValuedDataSet<R>&,      \
                                                                                   std::size_t);                 \
    template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<bool>(const ValuedDataSet<R>&,      \
                                                                                   std::size_t);                 \
    template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned char>(                     \
        const ValuedDataSet<R>&, std::size_t);                                                                   \
    template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned short>(                    \
        const ValuedDataSet<R>&, std::size_t);                                                                   \
    template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned int>(                      \
        const ValuedDataSet<R>&, std::size_t);                                                                   \
    template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned long long>(                \
        const ValuedDataSet<R>&, std::size_t);                                                                   \
    template const tRegressionSplitSearchTable<R>& orderedRegressionSearchTable<R>();                            \
    template const tRegressionSplitSearchTable<R>& unorderedRegressionSearchTable<R>();
TOVAN_REGRESSION_SEARCH_INSTANCES(float)
TOVAN_REGRESSION_SEARCH_INSTANCES(double)
#undef TOVAN_REGRESSION_SEARCH_INSTANCES

} // namespace koML
