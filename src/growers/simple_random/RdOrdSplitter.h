#pragma once

#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"
#include "core/DrawRange.h"
#include "core/Random.h"
#include "growers/common/AttributeBounds.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace koML {

// The random threshold search of an ordered feature of value type D for labels of type T. Only
// float and double features are searched: one threshold t is drawn uniformly over the node's range
// of the feature (thresholdRange: between the smallest and the largest finite value of the node's
// rows, starting from the attribute's bounds reversed, so it never shrinks past them), every row
// below t goes to the first side and every other row, NaN included (as the partition sends it), to
// the second; the split is scored by twoSidedScore (SplitScore.h) over every row of the node. One
// draw of the threshold searches' own per-thread random state per call, and no second draw: a
// threshold that leaves a side without weight gives no candidate. For every other D (bool and the
// integer types) the search ends the program with "RdOrdSplitter, unsupported data type: " + the
// type id.
template <class T, class D>
class RdOrdSplitter {
public:
    std::optional<tSplitCandidate> findSplit(const LabeledDataSet<T>& view, std::size_t featureIndex) const;
};

// The range the search draws its threshold from at a node (tDrawRange): every row of the view
// widens it, rows of weight 0 as well.
template <class T, class D>
tDrawRange<D> thresholdRange(const LabeledDataSet<T>& view, std::size_t featureIndex) {
    const Feature& feature = *view.data->inputs[featureIndex];
    const auto [min, max] = attributeBounds<D>(feature.attributeData());
    const std::vector<D>& values = feature.data.template values<D>();
    return tDrawRange<D>::over(min, max, [&](auto&& f) {
        for (const tWeightedIndex& row : view.rows()) f(values[row.row]);
    });
}

// The threshold that the 64-bit draw x picks in the range [lo, hi]: (hi - lo) * u + lo in D
// (pointBetween: by halves where hi - lo overflows), with u = unitFloat(x) for float and
// unitDouble(x) for double (0 <= u < 1). Monotone in x.
template <class D>
D randomThreshold(D lo, D hi, std::uint64_t x) {
    if constexpr (std::is_same_v<D, float>) return pointBetween(lo, hi, unitFloat(x));
    else return pointBetween(lo, hi, unitDouble(x));
}
template <class D>
D randomThreshold(const tDrawRange<D>& range, std::uint64_t x) {
    return randomThreshold(range.low(), range.high(), x);
}

// Whether some draw x gives a threshold t with smallest < t <= limit: a row of value `smallest` on
// the first side and one of value `limit` on the second (limit +inf: whatever lies on the second
// side). The thresholds are monotone in x, so the lowest threshold above `smallest` is found by
// bisection over the draws (64 steps), ordered so that their thresholds rise.
template <class D>
bool someDrawSplits(const tDrawRange<D>& range, D smallest, D limit) {
    constexpr std::uint64_t last = ~std::uint64_t{0};
    const bool rising = !(randomThreshold(range, last) < randomThreshold(range, 0));
    const auto threshold = [&](std::uint64_t i) { return randomThreshold(range, rising ? i : last - i); };
    if (!(smallest < threshold(last))) return false;
    std::uint64_t low = 0;
    std::uint64_t high = last; // threshold(high) > smallest
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (smallest < threshold(middle)) high = middle;
        else low = middle + 1;
    }
    return threshold(low) <= limit;
}

TOVAN_EXTERN_CLASS_EACH_LABEL_AND_VALUE_TYPE(RdOrdSplitter)

} // namespace koML
