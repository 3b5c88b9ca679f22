#pragma once

#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "core/PartitionTree.h"
#include "core/Random.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace koML {

// The random threshold search of an ordered feature of value type D for labels of type T. Only
// float and double features are searched: one threshold t is drawn uniformly between the smallest
// and the largest value of the node's rows (the range starts from the attribute's bounds reversed,
// so it never shrinks past them; NaN values take no part in it), every row below t goes to the first
// side and every other row, NaN included (as the partition sends it), to the second; the split is
// scored by twoSidedScore (SplitScore.h) over every row of the node. One draw of the threshold
// searches' own per-thread random state per call, and no second draw: a threshold that leaves a side
// without weight gives no candidate. For every other D (bool and the integer types) the search ends
// the program with "RdOrdSplitter, unsupported data type: " + the type id.
template <class T, class D>
class RdOrdSplitter {
public:
    std::optional<tSplitCandidate> findSplit(const LabeledDataSet<T>& view, std::size_t featureIndex) const;
};

// The threshold that the 64-bit draw x picks in the range [lo, hi]: (hi - lo) * u + lo in D, with
// u = unitFloat(x) for float and unitDouble(x) for double (0 <= u < 1).
template <class D>
D randomThreshold(D lo, D hi, std::uint64_t x) {
    if constexpr (std::is_same_v<D, float>) return (hi - lo) * unitFloat(x) + lo;
    else return (hi - lo) * unitDouble(x) + lo;
}

TOVAN_EXTERN_CLASS_EACH_LABEL_AND_VALUE_TYPE(RdOrdSplitter)

} // namespace koML
