#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"

#include <optional>

namespace koML {

// The ordered search of the distribution-normalised grower for a feature of value type D, labels of
// type T. Only float and double features are searched: the given rows are tallied into 512
// equal-width bins between the attribute's bounds, the cuts 1 .. 510 are scored by the
// distribution-normalised split score (DistScore.h) with the node's class exponents, and the best
// cut's lower bin edge becomes the threshold, scored once more on every row of the node as the
// partition splits them (histogramThresholdSearch: values outside the bounds in the end bins, NaN
// with the second side, only cuts after a bin with weight scored). Bounds that are not values of D
// end the program with "Bound does not fit the data type of attribute: " + its name; every other D
// (bool and the integer types) with "DistOrderedSplitter1D, unsupported data type: " + the type id.
template <class T, class D>
class DistOrderedSplitter1D {
public:
    std::optional<tSplitCandidate> findSplit(tSplitSearchInput<T> input) const;
};

// The nominal search of the distribution-normalised grower for a feature with value codes of type D
// (bool or an unsigned type): one class drawn from the calling thread's random state (also when the
// feature offers no split), then the value-set search (ValueSetSearch.h) with the
// distribution-normalised split score. A feature of fewer than two values offers no split.
template <class T, class D>
class DistUnorderedSplitter1D {
public:
    std::optional<tSplitCandidate> findSplit(tSplitSearchInput<T> input) const;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_AND_VALUE_TYPE(DistOrderedSplitter1D)
TOVAN_EXTERN_CLASS_EACH_LABEL_AND_CODE_TYPE(DistUnorderedSplitter1D)

} // namespace koML
