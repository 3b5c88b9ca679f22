#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "growers/histogram/FeatureBounds.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace koML {

// The argument of the histogram grower's ordered split search: the fields of tSplitSearchInput and
// the node's bounds, one record per input feature.
template <class T>
struct tHistogramSearchInput {
    const LabeledDataSet<T>* data;
    std::size_t featureIndex;
    const std::vector<std::size_t>* positions;
    const std::vector<tFeatureBounds>* bounds;
};

// The histogram threshold search of an ordered feature of value type D at a node of the histogram
// tree grower, for labels of type T. Only float and double features are searched: the sampled rows
// are tallied into 256 equal-width bins over the node's interval of the feature [lo, hi] (a value at
// hi in the last bin, values outside the interval in the nearest end bin, NaN with the second side),
// the cuts 1 .. 254 are scored by the weighted class entropy (W1 * H1 + W2 * H2) / W of the sample
// with shares by division, and the best cut's lower bin edge becomes the threshold, scored once more
// on every row of the node (histogramThresholdSearch). A node whose interval has lo >= hi offers no
// candidate; an interval whose bounds are not values of D ends the program with
// "Bound does not fit the data type of attribute: " + its name. For every other D (bool and the
// integer types) the search ends the program with "OrderedSplitterH1D, unsupported data type: " +
// the type id.
template <class T, class D>
class OrderedSplitterH1D {
public:
    std::optional<tSplitCandidate> findSplit(tHistogramSearchInput<T> input) const;
};

// Shared figures of the histogram.
inline constexpr std::size_t histogramBinCount = 256;
inline constexpr std::size_t histogramLastCut = 254; // the cut between bins 254 and 255 is never tried

TOVAN_EXTERN_CLASS_EACH_LABEL_AND_VALUE_TYPE(OrderedSplitterH1D)

} // namespace koML
