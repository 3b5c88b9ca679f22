#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"

#include <optional>

namespace koML {

// The threshold search of an ordered feature of value type D for labels of type T. Only float
// and double features are searched: the sampled rows are tallied into 512 equal-width bins over
// the attribute's bounds, the cuts between bins 1 .. 510 are scored by weighted class entropy,
// and the best cut's lower bin edge becomes the threshold, scored once more on every row of the
// node. A value counts in the bin that the threshold test places it in (HistogramSearch.h), values
// outside the bounds in the nearest end bin; NaN values are not binned and count with the second
// side, where the partition sends them. Bounds with min >= max offer no cut. For every other D
// (bool and the integer types) the search ends the program with
// "OrderedSplitter1D, unsupported data type: " + the type id.
template <class T, class D>
class OrderedSplitter1D {
public:
    std::optional<tSplitCandidate> findSplit(tSplitterInput<T> input) const;
};

// Shared figures of the histogram.
inline constexpr std::size_t orderedBinCount = 512;
inline constexpr std::size_t orderedLastCut = 510; // the cut between bins 510 and 511 is never tried

TOVAN_EXTERN_CLASS_EACH_LABEL_AND_VALUE_TYPE(OrderedSplitter1D)

} // namespace koML
